/*
 * Checks the helpers that compare, convert, select from and rewrite values. Most inputs are read
 * from text and most results are shown as text again, so a case states its whole structure in one
 * line. Where a helper may hand back its own argument, the tests compare pointers instead, because
 * callers can then tell that nothing was changed. The conversions are tried in both their strict
 * and their lax form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/values/cells.h"
#include "platform/values/forms.h"
#include "platform/values/selection.h"
#include "platform/values/units.h"
#include "support/conversions.h"
#include "support/list.h"
#include "support/matrix_helpers.h"
#include "support/sexp.h"
#include "support/suffixes.h"
#include "support/value_helpers.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// `cells` are given row by row.
sMatrix* matrix_of(int rows, int columns, const sCons* cells) {
  sMatrix* matrix = make_matrix(gc(), rows, columns);
  for (int k = 0; k < rows * columns; ++k) {
    // Goes row by row: with three columns, k = 4 is row 1, column 1.
    matrix_store_value(gc(), matrix, k / columns, k % columns, list_nth(cells, k));
  }
  return matrix;
}
sCons* cells(const char* text) { return as<sList>(read(text))->_list; }

TEST(ValuesEqual, ComparesStructureAndOtherwiseIdentity) {
  EXPECT_TRUE(values_equal(read("(a (1 \"t\"))"), read("  (a (1 \"t\"))")));
  // A name and a string with the same letters differ, and numbers are compared without tolerance,
  // even in a tiny imaginary part. Dotted pairs are compared by identity, so two separate readings
  // of one text are unequal.
  const char* const unequal[][2] = {{"(a b)", "(a b c)"}, {"(a (b))", "(a (c))"},
                                    {"\"a\"", "\"b\""},   {"a", "\"a\""},
                                    {"0", "1e-300i"},     {"(a . b)", "(a . b)"}};
  for (const auto& [a, b] : unequal) EXPECT_FALSE(values_equal(read(a), read(b))) << a << " " << b;

  // Builds a list whose first element is null. The comparison must go on past it to the rest, and
  // must not take null as equal to a real element.
  const auto after_null = [](const char* rest) {
    return aList::mk(gc(), Cons::mk(gc(), nullptr, cells(rest)));
  };
  EXPECT_TRUE(values_equal(after_null("(b)"), after_null("(b)")));
  EXPECT_FALSE(values_equal(after_null("(b)"), after_null("(c)")));
  EXPECT_FALSE(values_equal(after_null("(b)"), read("(a b)")));
}

TEST(Truth, OnlyZeroAndSymbolicFalseAreFalse) {
  EXPECT_TRUE(value_is_false(read("0")));
  EXPECT_TRUE(value_is_false(aSymbolicExpression::mk(gc(), "FALSE")));
  // A number is false when it is zero as a whole, so 1i is true although its real part is 0. The
  // string "false" and the empty list are true as well.
  for (const char* text : {"1i", "\"false\"", "()"}) EXPECT_TRUE(value_is_true(read(text))) << text;
}

TEST(Requests, BecomeExpressions) {
  sDefn* defn = Defn::mk(gc(), read("x"), read("1"));
  EXPECT_EQ(show(request_to_expr(rkComputeRequest::mk(gc(), defn, false), gc())), "(-DEFINE x 1)");
  EXPECT_EQ(show(request_to_expr(rkComputeRequest::mk(gc(), defn, true), gc())),
            "(-OPT_DEFINE x 1)");
  // A request without a definition has no expression, and the answer is null.
  EXPECT_EQ(request_to_expr(rkComputeRequest::mk(gc(), _Define), gc()), nullptr);
}

TEST(Lists, AreReversedAndIndexed) {
  sCons* original = cells("(a b c)");
  // The copy must leave the original in order, since the indexing below still reads it from a to
  // c. The call that is handed the original to reverse therefore comes last.
  EXPECT_EQ(show(aList::mk(gc(), list_reverse_copy(gc(), original))), "(c b a)");
  // A negative index gives the first element, while an index past the end gives null.
  EXPECT_EQ(show(list_nth(original, -1)), "a");
  EXPECT_EQ(list_nth(original, 3), nullptr);
  EXPECT_EQ(show(aList::mk(gc(), list_nreverse(original))), "(c b a)");
}

// Nothing for a failure, which must be a 0 when lax and a thrown text when strict.
template <class Convert, class Argument>
std::optional<double> converted(Convert convert, Argument argument) {
  try {
    // The strict form runs first. If it throws, the handler tries the lax form on the same
    // argument.
    return convert(argument, true);
  } catch (const char*) {
    EXPECT_EQ(convert(argument, false), 0);
    return std::nullopt;
  }
}

TEST(Conversions, KeepTheirTolerances) {
  // An error of 1e-10 is still taken as a whole number, and one of 1e-9 is not. Values beyond an
  // int are no failure even when strict: they give 0, so a caller cannot tell them from a true
  // zero. An empty expectation stands for a throw.
  const std::pair<double, std::optional<double>> doubles[] = {{3.00000000005, 3},
                                                              {2.9999999999, 3},
                                                              {-6.99999999995, -7},
                                                              {2147483647, 2147483647},
                                                              {2147483648, 0},
                                                              {-3e9, 0},
                                                              {2.5, {}},
                                                              {3.000000001, {}},
                                                              {2.999999999, {}},
                                                              {NAN, {}}};
  for (const auto& [x, expected] : doubles) EXPECT_EQ(converted(double_to_int, x), expected) << x;

  // Spaces around the digits are accepted, but an exponent, a fraction or a text without digits is
  // not.
  const std::pair<const char*, std::optional<double>> texts[] = {
      {"12", 12}, {" -4 ", -4}, {"1e3", {}}, {"", {}}, {" ", {}}, {"1.5", {}}};
  for (const auto& [text, expected] : texts)
    EXPECT_EQ(converted(text_to_int, text), expected) << text;

  // The same kind of tolerance holds for the imaginary part: 1e-11 is dropped, and 1e-9 makes the
  // number not real.
  EXPECT_EQ(converted(number_to_int, make_number(gc(), 2, 1e-11)), 2);
  EXPECT_EQ(converted(number_to_int, make_number(gc(), 2, 1e-9)), std::nullopt);
  EXPECT_EQ(converted(real_of_number, nullptr), std::nullopt);
  EXPECT_EQ(converted(real_of_text, "1e999"), std::nullopt);

  // A null imaginary text means a real number. Its text 2.5 converts to a real but not to an int.
  sBigComplexParts parts{{BigComplex}, aString::mk(gc(), "2.5"), nullptr};
  const sBigComplex big{{}, &parts, nullptr};
  EXPECT_EQ(converted(real_of_bigcomplex, &big), 2.5);
  EXPECT_EQ(converted(big_number_to_int, &big), std::nullopt);
  // `big` points to `parts`, so this gives it an imaginary part, and the real conversion must now
  // fail.
  parts.imaginary = parts.real;
  EXPECT_EQ(converted(real_of_bigcomplex, &big), std::nullopt);
}

TEST(Matrices, CellsRowsAndColumnsAreSelected) {
  sMatrix* matrix = matrix_of(2, 3, cells("(1 2 3 4i \"a\" 6)"));
  const char* const kOutside = "error: index out of bounds";
  const struct {
    int i, j;
    // When set, the index for that direction is ignored, so -1 is fine for `i` together with
    // `all_rows`. The other index is still checked against the bounds.
    bool all_rows, all_columns;
    const char* expected;
  } cases[] = {{1, 2, false, false, "6"},
               {1, 1, false, false, "\"a\""},
               {2, 0, false, false, kOutside},
               {-1, 0, false, false, kOutside},
               {-1, 0, true, false, "[1; 0+4i]"},
               {0, -1, true, false, kOutside},
               {1, -1, false, true, "[0+4i \"a\" 6]"},
               {0, 3, true, false, kOutside}};
  for (const auto& [i, j, all_rows, all_columns, expected] : cases) {
    EXPECT_EQ(show(matrix_select(matrix, gc(), i, j, all_rows, all_columns)), expected);
  }
  EXPECT_EQ(as<sMatrix>(matrix_select(matrix, gc(), 1, 0, false, true))->_flags, kMatrixBoxed);
  // Selecting everything returns the matrix itself and not a copy. It then has more than one
  // holder, so it must count as shared.
  EXPECT_EQ(matrix_select(matrix, gc(), 0, 0, true, true), matrix);
  EXPECT_TRUE(matrix_is_shared(matrix));
}

TEST(Matrices, BecomeExpressions) {
  sMatrix* square = matrix_of(2, 3, cells("(1 2 3 4 5 6)"));
  // The last argument asks for the cells column by column: 1 4, then 2 5, then 3 6. The %m hole
  // below writes them row by row, and a matrix inside a cell is rewritten as well.
  EXPECT_EQ(show(matrix_to_expr(gc(), square, true)), "(-mkMatrix 2 3 1 4 2 5 3 6)");
  EXPECT_EQ(show(sexp_build(gc(), "%m", matrix_of(1, 2, make_list(gc(), square, read("x"))))),
            "(-mkMatrix 1 2 (-mkMatrix 2 3 1 2 3 4 5 6) x)");
  // With 10100 cells the matrix is over the limit. The dimensions stay, and a single error takes
  // the place of the cells.
  EXPECT_EQ(show(matrix_to_expr(gc(), make_matrix(gc(), 101, 100), false)),
            "(-mkMatrix 101 100 error: matrix too big)");
}

TEST(Matrices, GiveUpAUnitThatAllCellsShare) {
  sAnyval* length = aUnitedValue::mk(gc(), aUnit::mk(gc(), {{0, 1}}), read("2"));
  sAnyval* mass = aUnitedValue::mk(gc(), aUnit::mk(gc(), {{1}}), read("3"));
  const auto row = [](sAnyval* a, sAnyval* b) { return matrix_of(1, 2, make_list(gc(), a, b)); };
  // The inner matrix must first give up its own metre before the outer one can see that its cells
  // agree.
  EXPECT_EQ(show(factor_matrix_unit(gc(), row(length, row(length, length)))), "[2 [2 2]] m");
  // Different units, a plain number beside a length, and a matrix without cells have no common
  // unit. The same pointer comes back then.
  for (sMatrix* mixed : {row(length, mass), row(length, read("1")), make_matrix(gc(), 0, 1)}) {
    EXPECT_EQ(factor_matrix_unit(gc(), mixed), mixed);
  }
}

TEST(Suffixes, ComeOffOneAtATimeFromTheEnd) {
  const char* name = add_f_suffix(gc(), add_s_suffix(gc(), "x"));
  EXPECT_STREQ(name, "x-s--f-");
  // The suffix "-s-" is present but not last, so nothing comes off, and the very same pointer is
  // returned. Suffixes must be stripped in the reverse of the order in which they were added.
  EXPECT_EQ(strip_s_suffix(gc(), name), name);
  EXPECT_STREQ(strip_s_suffix(gc(), strip_f_suffix(gc(), name)), "x");
  // The text ends in "-rf-", which must not be mistaken for "-r-".
  EXPECT_STREQ(strip_r_suffix(gc(), "x-rf-"), "x-rf-");
  EXPECT_STREQ(strip_md_suffix(gc(), ""), "");

  // One of the two suffixes comes off per call. The new name keeps the location of the old one, 3,
  // which is where it starts after two spaces, counting from 1.
  auto* stripped = as<sIdentifier>(strip_re_suffix_if_id(gc(), read("  x-re--re-")));
  EXPECT_EQ(stripped->name(), "x-re-");
  EXPECT_EQ(stripped->_error, 3);
  // A value that is not an identifier passes through unchanged.
  EXPECT_EQ(show(add_rhs_suffix_if_id(gc(), read("(x)"))), "(x)");
}

}  // namespace
}  // namespace rekon::test
