// Ready signature records for the descriptors of a function pack.
#pragma once

#include <cstddef>

#include "interfaces/functions.h"

namespace rekon {

// Takes `arity` arguments, at most UfxEntry::kMaxFixedArity, and gives a value of any kind.
const sFunctionInfo* fixed_signature(std::size_t arity);

extern const sFunctionInfo* const Variadic_to_Any;
extern const sFunctionInfo* const Any_Any_to_Mat;
extern const sFunctionInfo* const Any_Any_Any_Any_Any_to_Any;
extern const sFunctionInfo* const Any_Any_Any_Any_Any_Any_to_Any;
extern const sFunctionInfo* const Any_Any_Any_Any_Any_Any_Any_to_Any;
extern const sFunctionInfo* const Any_Any_Any_Any_Any_Any_Any_Any_to_Any;
extern const sFunctionInfo* const Any_Any_Any_Any_Any_Any_Any_Any_Any_to_Any;

}  // namespace rekon
