/*
 * Checks how ranges are counted and how a function is applied over them to give a column of
 * results. Most tests go through `expand`, which wraps a lambda as the callback that
 * range_to_vector calls with one list of arguments for each combination. `column_of` turns this
 * round: it expands a range of indices so that the callback can return results chosen beforehand.
 * Failures are mostly seen as error values in the shown text, not as exceptions.
 */
#include "support/ranges.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/values/cells.h"
#include "platform/values/units.h"
#include "support/list.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

sAnyval* number(double x) { return make_number(gc(), x); }
sAnyval* range(double first, double next, double last) {
  return aRange::mk(gc(), number(first), number(next), number(last));
}
sAnyval* metres(sAnyval* value) { return aUnitedValue::mk(gc(), aUnit::mk(gc(), {{0, 1}}), value); }
double real(sAnyval* value) { return as<sComplex>(value)->data.rp; }

sAnyval* expand(sCons* arguments, std::function<sAnyval*(sCons*)> function,
                sCons* flags = nullptr) {
  // Adapts a std::function to the interface with the virtual call. It lives on this stack frame,
  // which is enough as long as the expansion finishes before the return.
  struct : loop_func {
    sAnyval* call(sCons* combination) override { return function(combination); }
    std::function<sAnyval*(sCons*)> function;
  } callback;
  callback.function = function;
  return range_to_vector(gc(), flags, arguments, callback);
}

sAnyval* first_argument(sCons* arguments) { return arguments->_hd; }

// The column of `results`, as a range of their indices gives it.
template <class... Values>
std::string column_of(Values... results) {
  sCons* all = make_list(gc(), results...);
  return show(expand(make_list(gc(), range(0, 1, sizeof...(results) - 1)), [&](sCons* index) {
    return list_nth(all, static_cast<int>(real(index->_hd)));
  }));
}

TEST(Ranges, AreCounted) {
  // The quotient of 0.3 and 0.1 falls just short of 3 in doubles, yet the count must be 4, while
  // 2.9999999 is too far from 3 to be rounded up. A step of zero counts 0 even when first and last
  // are equal, and a count may be negative. In the rows near 1e308 the span or the step overflows
  // a double if it is subtracted directly.
  const double cases[][4] = {{1, 1.1, 2, 11},
                             {0, 0.1, 0.3, 4},
                             {1, 2, 0, 1},
                             {5, 6, 1, -2},
                             {3, 2, 1, 3},
                             {1, 1, 5, 0},
                             {1, 1, 1, 0},
                             {1, 2, 2147483647, 2147483647},
                             {1, 1.1, 100, 991},
                             {1000, 1000.1, 1000.3, 4},
                             {0, 1, 2.9999999, 3},
                             {-1e308, -9.9e307, 1e308, 201},
                             {1e308, 9.9e307, -1e308, 201},
                             {-1.7e308, 1.7e308, 0, 1},
                             {-1.7e308, 1.7e308, 1.7e308, 2}};
  for (const auto& [first, next, last, count] : cases) {
    EXPECT_EQ(range_count(range(first, next, last)), count) << first << " " << next << " " << last;
  }
  EXPECT_LT(range_count(range(0, 1, -1e300)), 0);
  // From 0 this would be 2147483648 elements, one more than an int holds, whereas the same last
  // value counted from 1 still fits.
  EXPECT_THROW(range_count(range(0, 1, 2147483647)), const char*);
  EXPECT_EQ(range_count(number(7)), 1);
  EXPECT_EQ(range_count(read("x")), 0);
}

TEST(Ranges, ExpandWithTheLastArgumentFastest) {
  sCons* arguments = make_list(gc(), range(1, 2, 2), number(5), range(3, 2, 1));
  // Reads the arguments as decimal digits, so that a result shows its combination: 1, 5 and 3 give
  // 153. A range handed over whole shows as 9.
  const auto digits = [](sCons* cells) {
    double total = 0;
    for (sAnyval* digit : elements(cells))
      total = 10 * total + (is<sRange>(digit) ? 9 : real(digit));
    return number(total);
  };
  sAnyval* all = expand(arguments, digits);
  EXPECT_EQ(show(all), "[153; 152; 151; 253; 252; 251]");
  EXPECT_EQ(as<sMatrix>(all)->_flags, kMatrixFromRange);
  // A nonzero flag passes the range at that position unexpanded, and positions beyond the end of
  // the flags are expanded as usual. With both ranges flagged, a single plain result comes back
  // and not a column.
  EXPECT_EQ(show(expand(arguments, digits, make_list(gc(), number(1)))), "[953; 952; 951]");
  EXPECT_EQ(show(expand(arguments, digits, make_list(gc(), number(1), number(0), number(1)))),
            "959");
  EXPECT_EQ(show(expand(make_list(gc(), metres(range(1, 2, 2))), first_argument)), "[1; 2] m");
}

TEST(Ranges, ResultsMustAgreeInUnit) {
  sAnyval* united_zero = aUnitedValue::mk(gc(), sIndeterminateUnitZero, number(0));
  // Zeros, plain or with the indeterminate unit, adopt the metre of the one result that has a
  // unit. A plain 1 does not, as the next check shows.
  EXPECT_EQ(column_of(number(0), united_zero, metres(number(2)), number(0)), "[0; 0; 2; 0] m");
  EXPECT_EQ(column_of(number(1), metres(number(2))), "error: incompatible units");
  EXPECT_EQ(column_of(metres(number(2)), aUnitedValue::mk(gc(), aUnit::mk(gc(), {{1}}), number(2))),
            "error: incompatible units");
  EXPECT_EQ(column_of(read("2i"), read("\"a\"")), "[0+2i; \"a\"]");
}

TEST(Ranges, EmptyAbsurdAndFailingExpansions) {
  // Shows that the function is not called: its text would otherwise come out as "error: called".
  const auto never = [](sCons*) -> sAnyval* { throw "called"; };
  // One empty range makes the whole product empty, so the length of the other must not count as
  // too long.
  const auto* empty = as<sMatrix>(expand(make_list(gc(), range(1, 2, 1e9), range(1, 1, 5)), never));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->rows(), 0);
  EXPECT_EQ(empty->columns(), 1);
  sAnyval* million = range(1, 2, 1e6);
  // The first count overflows even a double, the second is merely huge, and the last is a product
  // of 10 to the power 24, beyond 64 bits.
  for (sCons* arguments :
       {make_list(gc(), range(0, 1e-300, 1e300)), make_list(gc(), range(1, 2, 1e9)),
        make_list(gc(), million, million, million, million)}) {
    EXPECT_EQ(show(expand(arguments, never)), "error: range too long");
  }
  // No arguments still make one combination, the empty one, so the function is called once and its
  // throw becomes an error value.
  EXPECT_EQ(show(expand(nullptr, never)), "error: called");
  EXPECT_EQ(column_of(number(1), aError::mk(gc(), "first"), aError::mk(gc(), "second")),
            "error: first");
}

}  // namespace
}  // namespace rekon::test
