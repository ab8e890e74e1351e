// The values that the whole process shares, which nobody may change, and its two switches.
#pragma once

#include "interfaces/values.h"

namespace rekon {

extern sComplex* const sComplexZero;
extern sComplex* const sComplexOne;
extern sComplex* const sconstZERO;
extern sUnit* const sUnitZero;               // The dimensionless unit.
extern sUnit* const sIndeterminateUnitZero;  // The unit of zero, which fits every unit.
extern sError* const sError_Invalid;
extern sError* const sError_OutOfMemory;

namespace detail {
extern double origin;
extern bool united_values;
}  // namespace detail

// The index of an array's first element, as the running code last set it.
inline double array_origin() { return detail::origin; }
inline void set_origin(double origin) { detail::origin = origin; }

// Whether a value with a unit is a UnitedValue record. Once on, it stays on.
inline bool united_values_on() { return detail::united_values; }
inline void turn_on_united_values() { detail::united_values = true; }

}  // namespace rekon
