/*
 * Calls the base pack's functions for arrays, ranges, sums and loops by name, without compiling
 * anything, and compares the shown results. Beyond values and error messages, the tests check
 * ownership: an assignment may change an array in place only while nobody else holds it, and
 * otherwise has to work on a copy. Those tests call the functions directly, to keep hold of the
 * array and look at it afterwards.
 */
#include <gtest/gtest.h>

#include "platform/values/cells.h"
#include "platform/values/units.h"
#include "tests/fixtures/fixtures.h"
#include "tests/platform/base/direct_calls.h"

namespace rekon::test {
namespace {

// The assigning functions take the new value first, then the old array, then the index. An index
// past the end enlarges the array with zeros, and an old value that is a plain number is dropped:
// storing m at index 2 of 5 gives [0; 0; 1] m. A column shorter than the array is padded with
// zeros, so 7 put over the column [1; 3] leaves [7; 0].
TEST(BasePack, ReadsAndAssignsElements) {
  expect_values({
      {"(-mkMatrix 2 2 1 2 3)", "error: too few arguments"},
      {"(-mkMatrix -1 -1 1)", "error: must not be negative"},
      {"(-aref2 (-mkMatrix 2 2 1 2 3 4) 1 ..)", "[3 4]"},
      {"(-colref (-mult m (-mkMatrix 2 2 1 2 3 4)) 1)", "[2; 4] m"},
      {"(-aref1 (-mkMatrix 2 1 1 2) 1.99999999999)", "error: index out of bounds"},
      {"(-aref1 (-mkMatrix 1 2 1 2) 0)", "error: must be vector"},
      {"(-set_aref1 m 5 2)", "[0; 0; 1] m"},
      {"(-set_aref1 s (-mkMatrix 1 1 m) 0)", "error: incompatible units"},
      {"(-set_aref2 1i (-mkMatrix 2 1 1 \"a\") 0 2)", "[1 0 0+1i; \"a\" 0 0]"},
      {"(-set_aref1 1 (-mkMatrix 1 2 1 2) 0)", "error: must be vector"},
      {"(-set_aref1 1 0 -1)", "error: index out of bounds"},
      {"(-set_aref1 1 0 0.5)", "error: index out of bounds"},
      {"(-set_aref1 1 0 1e12)", "error: index out of bounds"},
      {"(-set_aref2 1 0 0 ..)", "error: invalid array index"},
      {"(-set_colref (-mkMatrix 3 1 7 8 9) (-mkMatrix 1 1 1) 2)", "[1 0 7; 0 0 8; 0 0 9]"},
      {"(-set_colref (-mkMatrix 1 1 7) (-mkMatrix 2 2 1 2 3 4) 0)", "[7 2; 0 4]"},
      {"(-set_colref 7 (-mkMatrix 1 1 1) 0)", "error: must be vector"},
  });
}

TEST(BasePack, AssignsInPlaceOnlyWhatNobodyElseHolds) {
  sAnyval* own = evaluate("(-mkMatrix 1 1 1)");
  EXPECT_EQ(call("-set_aref1", {evaluate("2"), own, sComplexOne}), own);
  // The failed enlargement must leave `own` as it was, which the calls below rely on.
  EXPECT_EQ(call("-set_aref2", {sComplexOne, own, evaluate("1e6"), evaluate("1e6")}),
            sError_OutOfMemory);
  // Storing an array in itself must copy it first; in place, it would become its own element.
  EXPECT_EQ(show(call("-set_aref1", {own, own, sComplexZero})), "[[1; 2]; 2]");
  EXPECT_EQ(show(own), "[1; 2]");

  auto* counted = as<sMatrix>(evaluate("(-mkMatrix 1 1 1)"));
  // A count other than zero marks the array as held elsewhere, so the assignment must leave this
  // one alone.
  counted->_copy_on_write_info = 1;
  call("-set_aref1", {sComplexZero, counted, sComplexZero});
  EXPECT_EQ(show(counted), "[1]");
}

// After any of these calls a second holder may exist, so a later assignment must copy.
TEST(BasePack, WhatHandsOnAMatrixMarksItShared) {
  for (const char* name : {"-ValueOf", "-mkList", "NotifyIntermediate"}) {
    auto* matrix = as<sMatrix>(evaluate("(-mkMatrix 1 1 1)"));
    call(name, {matrix});
    EXPECT_TRUE(matrix_is_shared(matrix)) << name;
  }
}

// The third operand of -mkRange is the second value, not the step. From -1e308 with -9.9e307 next,
// the step is 1e306 and gives 201 terms, although the whole span of 2e308 overflows a double. The
// end is met despite rounding: 0 to 0.3 by tenths has 4 terms. At 1e17 adding 1 changes nothing,
// which is an error instead of an endless loop.
TEST(BasePack, SumsAndProductsOverRanges) {
  expect_values({
      {"(-range_sum 4 1 (-lambda (k) (-mult k m)))", "10 m"},
      {"(-range_product 1 5 (-lambda (k) k))", "120"},
      {"(-sum_op (-mkRange 0 0.3 0.1) (-lambda (k) 1))", "4"},
      {"(-sum_op (-mkRange 0 (-mult 4 s) (-mult 2 s)) (-lambda (k) k))", "6 s"},
      {"(-prod_op (-mkRange 1 0 2) (-lambda (k) 5))", "error: empty iterator"},
      {"(-range_sum 0 1e300 (-lambda (k) k))", "error: range too long"},
      {"(-sum_op (-mkRange -1e308 1e308 -9.9e307) (-lambda (k) 1))", "201"},
      {"(-mkRange 1 m)", "error: incompatible units"},
      {"(-mkRange 1e17 1e17)", "error: step lost in rounding"},
  });
}

// The last operand is the array origin during the loop. With origin 1, the first case stores 10i +
// j for i up to 2 and j up to 3, filling exactly two rows of three.
TEST(BasePack, RangeLoop) {
  expect_values({
      // Every combination, from the origin, passing a number through.
      {"(-range_loop (-mkList (-mkList 5)) (-mkList) (-mkList (-mkRange 1 2) 10 (-mkRange 1 3))"
       " (-lambda (a old i c j) (-mkList (-set_aref2 (-plus (-mult c i) j) a i j))) 1)",
       "([11 12 13; 21 22 23])"},
      // Each turn reads what the one before has left, and a plain name keeps its last value.
      {"(-range_loop (-mkList (-mkList (-mkMatrix 1 1 m))) (-mkList 0) (-mkList (-mkRange 0 2))"
       " (-lambda (a b old c i)"
       "  (-mkList (-set_aref1 (-mult 2 (-aref1 old i)) a (-plus i 1)) i)) 0)",
       "([1; 2; 4; 8] m 2)"},
      {"(-range_loop (-mkList (-mkList (-mkMatrix 1 1 7))) (-mkList) (-mkList (-mkRange 1 0 2))"
       " (-lambda () 0) 0)",
       "([7])"},
      {"(-range_loop (-mkList (-mkList 0)) (-mkList) (-mkList) (-lambda () (-mkList)) 3)",
       "error: must be array"},
  });
  // The origin is restored after each loop, also after the last case, which failed with origin 3.
  EXPECT_EQ(array_origin(), 0);
}

TEST(BasePack, RangeLoopCopiesTheEarlierArrayOnce) {
  sAnyval* earlier = evaluate("(-mkMatrix 1 1 7)");
  sAnyval* result = call(
      "-range_loop", {call("-mkList", {call("-mkList", {earlier})}), evaluate("(-mkList)"),
                      evaluate("(-mkList (-mkRange 0 4))"),
                      evaluate("(-lambda (a old i) (-mkList (-set_aref1 i a i)))"), sComplexZero});
  EXPECT_EQ(show(result), "([0; 1; 2; 3; 4])");
  EXPECT_EQ(show(earlier), "[7]");
  // Growing leaves spare rows, so an array filled in place has room for more than its 5 rows.
  const auto* filled = as<sMatrix>(as<sList>(result)->_list->_hd);
  EXPECT_GT(filled->_anr, filled->rows()) << "a copy at each turn would have left it packed";
  EXPECT_TRUE(matrix_is_shared(filled));
}

}  // namespace
}  // namespace rekon::test
