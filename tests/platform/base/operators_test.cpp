/*
 * Checks the base pack's operators on whole values: arithmetic, units, comparisons and logic. Most
 * tests evaluate small expressions and compare the shown text, error messages included. Where text
 * cannot express the case, as with cells of differing units or the identity of a unit object, the
 * operands are built by hand and passed to the functions directly.
 */
#include <gtest/gtest.h>

#include "platform/values/cells.h"
#include "platform/values/units.h"
#include "tests/fixtures/fixtures.h"
#include "tests/platform/base/direct_calls.h"

namespace rekon::test {
namespace {

// A result beyond the range of a double is an error, not an infinity: 1e200 times 1e200 would be
// 1e400. Of the two roots of -2i the one with a positive real part is taken, 1-1i.
TEST(BasePack, ArithmeticOnNumbers) {
  expect_values({
      {"(-NEG 0)", "0"},
      {"(-sqrt (-NEG 4))", "0+2i"},
      {"(-sqrt -2i)", "1-1i"},
      {"(-mult 1e200 1e200)", "error: overflow"},
      {"(-div 1 0)", "error: singularity"},
      {"(-better_POWER 0 -1)", "error: singularity"},
      {"(-plus 1 \"a\")", "error: must be scalar or array"},
  });
}

// Powers of a matrix are repeated products: the 11th power of [1 1; 1 0] holds the Fibonacci
// numbers 144, 89 and 55. Singularity must not be judged by size alone. The matrix with 1e-30 in
// it has an inverse, while the one from 0.1 to 0.9 has dependent rows and must be refused even if
// rounding hides that.
TEST(BasePack, ArithmeticOnMatrices) {
  expect_values({
      {"(-sub 10 (-mkMatrix 1 2 1 2i))", "[9 10-2i]"},
      {"(-div (-mkMatrix 1 2 1 (-mkMatrix 2 1 4 6)) 2)", "[0.5 [2; 3]]"},
      {"(-div 2 (-mkMatrix 1 1 2))", "error: must be scalar"},
      {"(-plus (-mkMatrix 1 2 1 2) (-mkMatrix 2 1 1 2))", "error: array size mismatch"},
      {"(-mult (-mkMatrix 2 3 1 2 3 4 5 6) (-mkMatrix 3 2 1 0 2 1i 3 0))", "[14 0+2i; 32 0+5i]"},
      {"(-mult (-mkMatrix 2 1 1 2) (-mkMatrix 2 1 1 2))", "error: array size mismatch"},
      {"(-mult (-mkMatrix 1 2 1e308 1e308) (-mkMatrix 2 1 1 1))", "error: overflow"},
      {"(-NEG (-mkMatrix 1 2 1 \"a\"))", "error: must be scalar or array"},
      {"(-better_POWER (-mkMatrix 2 2 1 1 1 0) 11)", "[144 89; 89 55]"},
      {"(-better_POWER (-mkMatrix 2 2 1 2 3 4) 0)", "[1 0; 0 1]"},
      {"(-better_POWER (-mkMatrix 2 2 1 2 3 4) -1)", "[-2 1; 1.5 -0.5]"},
      {"(-better_POWER (-mkMatrix 2 2 0 1e-30 2i 0) -1)", "[0 0-0.5i; 9.999999999999999e29 0]"},
      {"(-better_POWER (-mkMatrix 3 3 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9) -1)",
       "error: singularity"},
      {"(-better_POWER (-mkMatrix 1 1 4) 0.5)", "error: must be integer"},
      {"(-better_POWER (-mkMatrix 1 2 1 2) 2)", "error: must be square"},
  });
}

// A zero fits any unit, which is why 0 may be compared with m or share an array with it, while 1
// may not. Fractional powers have to come back exactly: the cube of the cube root of m is m again.
TEST(BasePack, WholeValuesKeepTheirUnits) {
  expect_values({
      {"(-sub 0 (-mult 2 m))", "-2 m"},
      {"(-plus 1 m)", "error: incompatible units"},
      {"(-div (-mkMatrix 1 2 0 m) s)", "[0 1] m s^-1"},
      {"(-div m m)", "1"},
      {"(-sqrt (-mult 4 (-mult m m)))", "2 m"},
      {"(-better_POWER (-better_POWER m (-div 1 3)) 3)", "1 m"},
      {"(-better_POWER 2 m)", "error: must be dimensionless"},
      {"(-better_POWER m 1i)", "error: must be real"},
      {"(-mkMatrix 1 2 m s)", "error: incompatible units"},
      {"(-LTHAN 0 m)", "1"},
      {"(-EQUALS 1 m)", "error: incompatible units"},
      {"(-mkUnitedValue (-ExtractUnit m) (-mult 2 s))", "2 m s"},
      {"(-mkUnitedValue (-ExtractUnit m) \"a\")", "error: cannot have a unit"},
  });
}

TEST(BasePack, UnitsInBoxedCellsAreCheckedAndCarried) {
  // The cells are stored one at a time because -mkMatrix refuses m and s together.
  sMatrix* mixed = make_matrix(gc(), 2, 1);
  matrix_store_value(gc(), mixed, 0, 0, evaluate("m"));
  matrix_store_value(gc(), mixed, 1, 0, evaluate("s"));
  // Each cell keeps its own unit: (m + m) / s gives 2 m s^-1 and (s + s) / s gives a plain 2.
  sAnyval* speeds = call("-div", {call("-plus", {mixed, mixed}), evaluate("s")});
  EXPECT_EQ(show(call("-aref1", {speeds, sComplexZero})), "2 m s^-1");
  EXPECT_EQ(show(call("-aref1", {speeds, sComplexOne})), "2");
  EXPECT_EQ(show(call("-plus", {mixed, sComplexOne})), "error: incompatible units");
  // The product of [1 1] and this column would have to add m to s.
  EXPECT_EQ(show(call("-mult", {evaluate("(-mkMatrix 1 2 1 1)"), mixed})),
            "error: incompatible units");
}

TEST(BasePack, UnitFunctions) {
  // `zero` is the unit of a zero, which gives way to any definite unit, while `plain` is
  // definitely dimensionless. The results are compared by address, so the functions must return
  // these very objects, not equal copies.
  sAnyval* const zero = sIndeterminateUnitZero;
  sAnyval* const plain = sUnitZero;
  sAnyval* const metre = unit_part(evaluate("m"));
  EXPECT_EQ(call("-EqDims", {zero, metre, zero}), metre);
  EXPECT_EQ(call("-EqDims", {zero, zero}), zero);
  EXPECT_EQ(call("-EqDimsDimless", {metre, zero}), plain);
  EXPECT_EQ(call("-DimsLikemkMatrix", {plain, plain, zero, metre}), metre);
  EXPECT_EQ(call("-DimsLikeRoot", {zero, evaluate("2")}), plain);
  // Differing exponents are harmless without a unit. With m they would give m and m^2 in one
  // array, so there all exponents must be equal.
  EXPECT_EQ(call("-DimsLikePower", {plain, evaluate("(-mkMatrix 1 2 1 2)")}), plain);
  EXPECT_EQ(call("-DimsLikePower", {metre, evaluate("(-mkMatrix 1 2 1 1)")}), metre);
  // The operands are the unit of the new element, the unit of the old value and the old value
  // itself. An array of plain zeros takes on the new unit, and an old value that is no array is
  // replaced, unit and all. Zeros that already have the unit s do not accept m, nor does a plain
  // array with a 1 in it.
  EXPECT_EQ(call("-SetArefDims", {metre, plain, evaluate("(-mkMatrix 1 2 0 0)")}), metre);
  EXPECT_EQ(call("-SetArefDims", {plain, metre, evaluate("5")}), plain);
  expect_values({
      {"(-EqDims m m 1)", "error: incompatible units"},
      {"(-VDimless 1 s)", "error: must be dimensionless"},
      {"(-DimsLikemkMatrix 1 m m)", "error: must be dimensionless"},
      {"(-DimsLikePower m (-mkMatrix 1 2 1 2))", "error: incompatible units"},
      {"(-SetArefDims m 1 (-mkMatrix 1 2 0 1))", "error: incompatible units"},
      {"(-SetArefDims m s (-mkMatrix 1 2 0 0))", "error: incompatible units"},
  });
}

// Values of different kinds, or arrays of different shapes, are unequal rather than an error.
// -EvalBoolSequence chains comparisons, with one operand more than operators: 0 <= 0 < m holds.
// Its units must agree across the whole chain, so m, 0 and s fail together although each
// neighbouring pair would fit. -and_op and -or_op call their function only if the first operand
// leaves the answer open, so the division by zero shows up in just one of them.
TEST(BasePack, ComparisonsAndLogic) {
  expect_values({
      {"(-mkList (-LTHAN 1 1) (-LTEQ 1 1) (-GTHAN 1 1) (-GTEQ 1 1))", "(0 1 0 1)"},
      {"(-mkList (-LTHAN 1 2) (-LTEQ 1 2) (-GTHAN 1 2) (-GTEQ 1 2))", "(1 1 0 0)"},
      {"(-LTHAN 1i 2)", "error: must be real"},
      {"(-mkList (-EQUALS 1i 2i) (-EQUALS \"a\" \"a\") (-NOTEQUALS \"1\" 1))", "(0 1 1)"},
      {"(-EQUALS (-mkMatrix 1 2 1 \"a\") (-mkMatrix 1 2 1 \"a\"))", "1"},
      {"(-EQUALS (-mkMatrix 1 2 1 \"a\") (-mkMatrix 1 2 1 \"b\"))", "0"},
      {"(-EQUALS (-mkMatrix 1 2 1 1) (-mkMatrix 2 1 1 1))", "0"},
      {"(-EvalBoolSequence (-mkList -LTEQ -LTHAN) 0 0 m)", "1"},
      {"(-EvalBoolSequence (-mkList -LTHAN -LTEQ) 0 0 m)", "0"},
      {"(-EvalBoolSequence (-mkList -LTHAN -LTEQ) m 0 s)", "error: incompatible units"},
      {"(-EvalBoolSequence (-mkList -LTHAN -LTEQ) 1 2)", "error: too few arguments"},
      {"(-EvalBoolSequence (-mkList -EvalBoolSequence) 1 2)", "error: must be comparison"},
      {"(-mkList (-and_func 2 3) (-and_func 2 0) (-or_func 0 3) (-or_func 0 0))", "(1 0 1 0)"},
      {"(-and_op 0 (-lambda (x) (-div 1 0)))", "0"},
      {"(-or_op 0 (-lambda (x) (-div 1 0)))", "error: singularity"},
      {"(-ov_if (IsLambda \"-undefined\") 1 (-ov_if (IsLambda (-lambda () 0)) m 3))", "1 m"},
      {"(-mkList (-available -NA) (-available 0))", "(0 1)"},
  });
}

}  // namespace
}  // namespace rekon::test
