// Taking apart the values that solve blocks and differential-equation blocks pass. Any of them may
// come with a unit, and what does not fit is thrown.
#pragma once

#include <vector>

#include "platform/functions/base/operands.h"

namespace rekon {

inline const sCons* list_cells(sAnyval* list) { return list_of(value_part(list)); }

// Counts from 0.
sAnyval* list_element(sAnyval* list, long index);

// The unit of zero fits every unit only as long as its value stays zero. Once the value may change,
// it is dimensionless.
inline sUnit* definite(sUnit* unit) { return unit_is_dimensionless(unit) ? sUnitZero : unit; }

// Appends every number in a number or a matrix, which may be nested.
void append_reals(sAnyval* value, std::vector<double>& reals);

// The reverse: a value of the shape and units of `model`, whose numbers are taken from `next` on.
sAnyval* with_reals(IovAllocator* gc, sAnyval* model, const double*& next);

}  // namespace rekon
