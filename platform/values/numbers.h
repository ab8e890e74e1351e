// Tests and conversions of numbers that function packs use.
#pragma once

#include <climits>

#include "interfaces/functions.h"

namespace rekon {

// A number this close to an integer, or to the real axis, counts as lying there.
inline constexpr double kNumberTolerance = 1e-10;

inline bool IntTooLarge(double x) { return x > INT_MAX; }
inline bool IntTooSmall(double x) { return x < INT_MIN; }

enum IntegerTest : int {
  kInteger = 0,
  kNotInteger = 1,
  kIntegerTooLarge = 2,
  kIntegerTooSmall = 3
};

// Why a number cannot be taken as an int. One that can is converted by rounding, not truncation.
IntegerTest nonint(double x);
IntegerTest nonint(UfxCallContext* context, const sComplex* number);

// The nearest machine number. A part that is no decimal text reads as 0; one beyond the range of a
// double throws the overflow fault.
sComplex* ConvertBigComplex2ComplexTrunc(IovAllocator* gc, const sBigComplex* number);

}  // namespace rekon
