// The arithmetic of complex numbers. The interpreter and the built-in functions, and so constant
// folding, all use this one, and therefore agree to the bit.
//
// No result is infinite or NaN: a fault throws SE_FPE_Exception, or for a power the text
// "singularity" or "overflow".
#pragma once

#include <cmath>
#include <numbers>

#include "interfaces/values.h"
#include "platform/values/failure.h"

namespace rekon {

// `z`, if both its parts are finite.
inline scalar_val finite_or_fault(scalar_val z) {
  if (std::isfinite(z.rp) && std::isfinite(z.ip)) [[likely]]
    return z;
  throw_float_fault(std::isinf(z.rp) || std::isinf(z.ip) ? kFaultOverflow : kFaultInvalid);
}

inline scalar_val ComplexAdd(scalar_val a, scalar_val b) {
  return finite_or_fault({a.rp + b.rp, a.ip + b.ip});
}

inline scalar_val ComplexSubtract(scalar_val a, scalar_val b) {
  return finite_or_fault({a.rp - b.rp, a.ip - b.ip});
}

inline scalar_val ComplexMultiply(scalar_val a, scalar_val b) {
  return finite_or_fault({a.rp * b.rp - a.ip * b.ip, a.ip * b.rp + a.rp * b.ip});
}

// The quotient of two reals, unchecked. Adding zero turns -0 into 0.
inline double real_quotient(double a, double b) { return a / b + 0.0; }

// 0 / 0 is 0.
inline scalar_val ComplexDivide(scalar_val a, scalar_val b) {
  if (b.ip == 0) {
    if (b.rp != 0) return finite_or_fault({real_quotient(a.rp, b.rp), real_quotient(a.ip, b.rp)});
    if (a == scalar_val{}) return {};
    throw_float_fault(kFaultDivideByZero);
  }
  // Scaling by the larger part, in a wider type, leaves only the quotient itself to overflow.
  const long double re = b.rp, im = b.ip;
  const bool mostly_real = std::fabs(re) >= std::fabs(im);
  const long double x = mostly_real ? 1 : re / im;
  const long double y = mostly_real ? im / re : 1;
  const long double divisor = x * re + y * im;
  return finite_or_fault({static_cast<double>((a.rp * x + a.ip * y) / divisor),
                          static_cast<double>((a.ip * x - a.rp * y) / divisor)});
}

// In (-pi, pi], whatever the sign of a zero part.
inline double ComplexArgument(double im, double re) {
  using std::numbers::pi;
  if (re == 0) return im > 0 ? pi / 2 : -pi / 2;
  if (im == 0) return re < 0 ? pi : 0;
  return std::atan2(im, re);
}

inline double ComplexMagnitude(scalar_val z) { return require_finite(std::hypot(z.rp, z.ip)); }

// The exponential of `z`.
inline scalar_val PolarToComplex(scalar_val z) {
  const double radius = std::exp(z.rp);
  return finite_or_fault({radius * std::cos(z.ip), radius * std::sin(z.ip)});
}

// A power with a part above this has overflowed.
inline constexpr double kLargestPower = 1e307;

// The power of two reals, unchecked: NaN where it is not real.
inline double real_power(double base, double exponent) {
  return exponent == 2 ? base * base : std::pow(base, exponent);
}

// The principal value; 0 ^ 0 is 1.
inline scalar_val ComplexPower(scalar_val base, scalar_val exponent) {
  const auto limited = [](scalar_val z) {
    if (z.rp > kLargestPower || z.ip > kLargestPower) throw "overflow";
    return finite_or_fault(z);
  };
  const bool both_real = base.ip == 0 && exponent.ip == 0;
  if (exponent == scalar_val{}) return {1, 0};
  if (base == scalar_val{}) {
    if (exponent.rp <= 0) throw "singularity";  // Only the real part brings a power down to 0.
    return {};
  }
  if (both_real && base.rp > 0) return limited({real_power(base.rp, exponent.rp), 0});
  if (exponent == scalar_val{1, 0}) return limited(base);
  if (exponent == scalar_val{2, 0}) return limited(ComplexMultiply(base, base));
  if (both_real && std::floor(exponent.rp) == exponent.rp) {
    return finite_or_fault({real_power(base.rp, exponent.rp), 0});
  }
  if (base == scalar_val{std::numbers::e, 0}) return PolarToComplex(exponent);
  const scalar_val logarithm{std::log(ComplexMagnitude(base)), ComplexArgument(base.ip, base.rp)};
  return limited(PolarToComplex(ComplexMultiply(exponent, logarithm)));
}

}  // namespace rekon
