/*
 * Runs complex arithmetic on two kinds of input: rows of edge cases, whose result or fault is
 * compared as printed text, and pairs of ordinary samples, compared with std::complex within a
 * relative error.
 */
#include "platform/values/arithmetic.h"

#include <complex>

#include "tests/runtime/samples.h"

namespace rekon::test {
namespace {

std::string outcome(scalar_val (*operation)(scalar_val, scalar_val), scalar_val a, scalar_val b) {
  try {
    return show(make_number(gc(), operation(a, b)));
  } catch (...) {
    return show(error_from_exception(gc()));
  }
}

TEST(Arithmetic, SpecialCasesAndFaults) {
  // Several quotients are harmless although a step on the way could overflow: for 1e200 over 1e200
  // + 1e-200i, squaring the divisor gives 1e400, yet the answer is 1. Zero over zero is 0 here,
  // while i over zero is a singularity.
  const struct {
    scalar_val (*operation)(scalar_val, scalar_val);
    scalar_val a, b;
    const char* result;
  } rows[] = {
      {ComplexAdd, {1e308, 0}, {1e308, 0}, "error: overflow"},
      {ComplexMultiply, {1e200, 1e200}, {1e200, 1e200}, "error: overflow"},
      {ComplexDivide, {1, 1}, {0, 2}, "0.5-0.5i"},
      {ComplexDivide, {0, 0}, {0, 0}, "0"},
      {ComplexDivide, {0, 1}, {0, 0}, "error: singularity"},
      {ComplexDivide, {1e200, 0}, {1e200, 1e-200}, "1"},
      {ComplexDivide, {0, 1e200}, {1e-200, 1e200}, "1"},
      {ComplexDivide, {1.5e308, 1.5e308}, {1.5e308, 1.5e308}, "1"},
      {ComplexDivide, {1e300, 0}, {1e-300, 1e-300}, "error: overflow"},
      {ComplexPower, {0, 0}, {0, 0}, "1"},
      {ComplexPower, {0, 0}, {-1, 0}, "error: singularity"},
      {ComplexPower, {0, 0}, {-1, -1}, "error: singularity"},
      {ComplexPower, {0, 0}, {2, 1}, "0"},
      {ComplexPower, {-8, 0}, {3, 0}, "-512"},
      {ComplexPower, {1, 2}, {2, 0}, "-3+4i"},
      {ComplexPower, {10, 0}, {307.5, 0}, "error: overflow"},
      {ComplexPower, {-10, 0}, {401, 0}, "error: overflow"},
      {ComplexPower, {std::numbers::e, 0}, {1000, 1}, "error: overflow"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(outcome(row.operation, row.a, row.b), row.result) << "row " << &row - rows;
  }
  EXPECT_THROW(ComplexMagnitude({1.5e308, 1.5e308}), SE_FPEOverflow_Exception);
  // The squares would overflow, but the magnitude is about 1.41e308 and fits; in the line before
  // it is about 2.12e308 and does not.
  EXPECT_DOUBLE_EQ(ComplexMagnitude({1e308, 1e308}), std::sqrt(2) * 1e308);
  // The imaginary part comes first. Plain atan2 gives -pi for a negative zero here, so the sign of
  // that zero must be dropped.
  EXPECT_EQ(ComplexArgument(-0.0, -1), std::numbers::pi);
}

TEST(Arithmetic, AgreesWithTheStandardLibrary) {
  using Complex = std::complex<double>;
  const Complex samples[] = {-8, 1.0 / 3, std::numbers::e, {0, -1}, {3, 0.5}, {-0.25, 2}};
  for (const Complex a : samples) {
    for (const Complex b : samples) {
      const auto expect_near = [&](auto operation, Complex expected) {
        const scalar_val z = operation({a.real(), a.imag()}, {b.real(), b.imag()});
        EXPECT_LE(std::abs(Complex(z.rp, z.ip) - expected), 1e-14 * std::abs(expected)) << a << b;
      };
      expect_near(ComplexDivide, a / b);
      expect_near(ComplexPower, std::pow(a, b));
    }
  }
}

}  // namespace
}  // namespace rekon::test
