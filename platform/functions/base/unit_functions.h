// The rules for units that both a unit function and the function that it serves apply.
#pragma once

#include "interfaces/collector.h"

namespace rekon {

// The unit of a power. A matrix of exponents, applied one by one, must lead to a single unit.
sUnit* unit_of_power(IovAllocator* gc, sUnit* base, sAnyval* exponent);

// The unit of `array` once a value is stored in it. An array that has not shown a unit yet, being
// no matrix or all bare zeros, takes the value's.
sUnit* unit_after_store(sUnit* value_unit, sUnit* array_unit, const sAnyval* array);

}  // namespace rekon
