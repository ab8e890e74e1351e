// Reading the arguments of the pack's functions. An argument of the wrong kind throws a text.
//
// Compiled code hands most functions bare values and works the unit out beside the call. But an
// uncompiled call or a boxed cell brings the value with its unit, which must then not be lost.
#pragma once

#include <cstdint>
#include <span>

#include "platform/values/units.h"

namespace rekon {

using Values = std::span<sAnyval* const>;

// `value` as a T, or else the text `complaint` is thrown.
template <class T>
T* require(sAnyval* value, const char* complaint) {
  if (!is<T>(value)) throw complaint;
  return static_cast<T*>(value);
}

// For a variadic function.
inline void require_count(std::size_t count, std::size_t least, std::size_t most = SIZE_MAX) {
  if (count < least) throw "too few arguments";
  if (count > most) throw "too many arguments";
}

// The unit of a sum.
inline sUnit* fit_units(sUnit* a, sUnit* b) {
  sUnit* unit = unit_fit(a, b);
  if (unit == nullptr) throw "incompatible units";
  return unit;
}

inline sUnit* require_dimensionless(sUnit* unit) {
  if (!unit_is_dimensionless(unit)) throw "must be dimensionless";
  return sUnitZero;
}

// The unit that `value` brings to a sum or a comparison, where a bare zero fits any other.
sUnit* summand_unit(sAnyval* value);
sUnit* common_unit(Values values);

// `value` in `unit`, times the unit that it may have already; bare if no dimension is left.
sAnyval* quantity(IovAllocator* gc, sAnyval* value, sUnit* unit);

// `value` without a unit, which must be dimensionless.
sAnyval* dimensionless(sAnyval* value);

// The number that `value` is, leaving its unit to the caller.
inline scalar_val number_of(sAnyval* value) {
  return require<sComplex>(value_part(value), "must be scalar")->data;
}

inline double real_of(sAnyval* value) {
  const scalar_val number = number_of(value);
  if (number.ip != 0) throw "must be real";
  return number.rp;
}

// A dimensionless number that is an int, but for rounding.
int integer_of(sAnyval* value);

// As a condition in a program: zero and "not available" are false.
bool truth_of(sAnyval* value);
inline sAnyval* truth_value(bool truth) { return truth ? sComplexOne : sComplexZero; }

inline sCons* list_of(sAnyval* value) { return require<sList>(value, "must be list")->_list; }

}  // namespace rekon
