/*
 * Checks the value layer by building matrices, units, texts and numbers on the collector behind
 * gc() and comparing either what show prints or the pointers themselves. Most unit results are
 * compared by address, so those tests rest on equal powers coming back as one object. Failures
 * pass through failure_of, which turns an exception into a printed error value. The last tests
 * recurse until the stack check answers and alter the thread's floating point state, which a guard
 * puts back.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <map>
#include <random>

#include "platform/values/cells.h"
#include "platform/values/decimal.h"
#include "platform/values/float_guard.h"
#include "platform/values/machine_stack.h"
#include "platform/values/numbers.h"
#include "platform/values/units.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

sUnit* unit(double mass, double length, double time = 0) {
  return aUnit::mk(gc(), {{mass, length, time}});
}

// The handler covers the whole body, and error_from_exception runs inside it, while the exception
// is still current. An exception that it does not turn into an error, such as a thrown int, goes
// on to the caller.
template <class Action>
std::string failure_of(Action action) try {
  action();
  return "none";
} catch (...) {
  return show(error_from_exception(gc()));
}

TEST(Cells, AGrowingMatrixAndItsCopiesAgreeWithAModel) {
  std::mt19937 random(1);
  const char* const values[] = {"0", "1.5", "2i", "\"text\"", "(a list)"};
  for (int round = 0; round < 10; ++round) {
    sMatrix* matrix = aMatrix::mk(gc(), round % 2, round % 3, nullptr, nullptr, 16);
    std::map<std::pair<int, int>, std::string> model;
    for (int step = 0; step < 30; ++step) {
      const int i = random() % (step / 2 + 1), j = random() % (step / 3 + 1);
      sAnyval* value = read(values[random() % (1 + step % 5)]);
      // The size asked for can be below the present one, as when cell (0, 0) follows cell (4, 2).
      // The model still expects the older cells then, so growing must not drop them.
      matrix_grow(gc(), matrix, i + 1, j + 1);
      matrix_store_value(gc(), matrix, i, j, value);
      model[{i, j}] = show(value);
      if (random() % 8 == 0) matrix = matrix_copy(gc(), matrix);
    }
    for (int j = 0; j < matrix->columns(); ++j) {
      for (int i = 0; i < matrix->rows(); ++i) {
        const auto expected = model.try_emplace({i, j}, "0").first->second;
        ASSERT_EQ(show(matrix_value(gc(), matrix, i, j)), expected);
      }
    }
  }
}

TEST(Cells, GrowthIsGeometricAndARefusalChangesNothing) {
  sMatrix* vector = make_matrix(gc(), 1, 1);
  int moves = 0;
  for (int rows = 1; rows <= 4096; ++rows) {
    const double* before = vector->data.rvp;
    matrix_grow(gc(), vector, rows, 1);
    moves += vector->data.rvp != before;
  }
  // Capacity that doubles from 1 reaches 4096 = 2^12 after twelve moves; growing by one row at a
  // time would take thousands.
  EXPECT_EQ(moves, 12);

  // The last two products wrap: 2^16 times 2^16 is 0 in 32 bits, and INT64_MAX squared is 1 in 64
  // bits, so a limit checked after multiplying would let them through.
  const std::pair<std::int64_t, std::int64_t> too_large[] = {
      {kMaxMatrixCells + 1, 1}, {1 << 16, 1 << 16}, {INT64_MAX, INT64_MAX}};
  for (const auto& size : too_large) {
    EXPECT_THROW(make_matrix(gc(), size.first, size.second), std::bad_alloc);
    EXPECT_THROW(matrix_grow(gc(), vector, size.first, size.second), std::bad_alloc);
  }
  EXPECT_THROW(make_matrix(gc(), -1, -1), std::bad_alloc);
  EXPECT_EQ(vector->rows(), 4096);
}

TEST(Cells, BoxingSharesAMatrixAndCopyingUnsharesIt) {
  sMatrix* inner = make_matrix(gc(), 1, 1);
  sMatrix* outer = make_matrix(gc(), 1, 2);
  matrix_store_value(gc(), outer, 0, 1, aUnitedValue::mk(gc(), unit(0, 1), inner));
  EXPECT_EQ(show(outer), "[0 [0] m]");
  EXPECT_TRUE(matrix_is_shared(inner));
  EXPECT_FALSE(matrix_is_shared(matrix_copy(gc(), inner)));
  EXPECT_EQ(matrix_copy(gc(), outer)->_flags, kMatrixBoxed);
}

TEST(Units, TheUnitOfZeroFitsAllAndSurvivesOnlyPlainFactors) {
  sUnit* const zero = sIndeterminateUnitZero;
  sUnit* const plain = sUnitZero;
  sUnit* const m = unit(0, 1);
  // A null sum means that the units do not fit. The unit of zero gives way to the other in a sum,
  // and a product keeps it only beside itself or the plain unit: zero times m is m, and zero over
  // m is m^-1.
  const struct {
    sUnit *a, *b, *sum, *product, *quotient;
  } cases[] = {
      {zero, zero, zero, zero, zero},
      {zero, plain, plain, zero, zero},
      {plain, zero, plain, zero, plain},
      {zero, m, m, m, unit(0, -1)},
      {m, zero, m, m, m},
      {m, plain, nullptr, m, m},
      {m, m, m, unit(0, 2), plain},
      {m, unit(1, 0), nullptr, unit(1, 1), unit(-1, 1)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    EXPECT_EQ(unit_fit(row.a, row.b), row.sum);
    EXPECT_EQ(unit_multiply(gc(), row.a, row.b), row.product);
    EXPECT_EQ(unit_divide(gc(), row.a, row.b), row.quotient);
  }
  EXPECT_EQ(unit_power(gc(), zero, 2), plain);
}

TEST(Units, FractionalPowersAddUpExactly) {
  const auto power = [](double x) { return unit_power(gc(), unit(0, 1), x); };
  // In doubles 0.1 + 0.2 is 0.30000000000000004 and 49 times 1/49 is 0.9999999999999999, yet the
  // results must be the very objects for 0.3 and 1. The tolerance stays below 1e-6, as 1.000001
  // must not fit 1.
  EXPECT_EQ(unit_multiply(gc(), power(0.1), power(0.2)), power(0.3));
  EXPECT_EQ(unit_power(gc(), power(1.0 / 49), 49), power(1));
  EXPECT_EQ(unit_fit(power(1.000001), power(1)), nullptr);
  EXPECT_EQ(failure_of([&] { unit_power(gc(), power(1e300), 1e300); }), "error: overflow");
}

TEST(Units, StayRightWhenThereAreMoreThanTheTablesHold) {
  sUnit* const first = unit(3, 3);
  sUnit* product = sUnitZero;
  for (int k = 1; k <= 3000; ++k) {
    product = unit_multiply(gc(), product, first);
    // Compares powers instead of addresses, so the check holds whatever the tables do with
    // thousands of units. After k steps both powers are 3k.
    ASSERT_EQ(product->_powers, (UnitPowers{{3.0 * k, 3.0 * k}}));
  }
  EXPECT_EQ(unit_fit(first, unit(3, 3)), first);
}

TEST(Units, AreDividedOutOfEveryKindOfValue) {
  const auto in = [](sUnit* unit, sAnyval* value) { return aUnitedValue::mk(gc(), unit, value); };
  const auto bare = [](sAnyval* value) { return aPair::mk(gc(), value, sUnitZero); };
  sMatrix* mixed = make_matrix(gc(), 1, 3);
  matrix_store_value(gc(), mixed, 0, 0, read("4i"));
  matrix_store_value(gc(), mixed, 0, 1, in(unit(1, 0), read("6")));
  matrix_store_value(gc(), mixed, 0, 2, read("\"a\""));
  sAnyval* const two_metres = in(unit(0, 1), read("2"));
  // Magnitudes are divided and powers subtracted: 6 m/s over 2 m gives 3 s^-1. A zero without
  // units stays a bare 0, but 0 kg m keeps its kg. Lists come back as they are. 2 over 1e-308
  // would be 2e308, past the largest double of about 1.8e308.
  const struct {
    sAnyval *value, *unit;
    const char* shown;
  } cases[] = {
      {in(unit(0, 1), read("6")), two_metres, "3"},
      {in(unit(0, 1, -1), read("6")), two_metres, "3 s^-1"},
      {bare(read("6")), two_metres, "3 m^-1"},
      {in(sIndeterminateUnitZero, read("0")), two_metres, "0"},
      {bare(read("0")), two_metres, "0"},
      {in(unit(1, 1), read("0")), two_metres, "0 kg"},
      {in(unit(0, 1), aRange::mk(gc(), read("2"), read("4"), read("8"))), two_metres,
       "(-range 1 2 4)"},
      {bare(mixed), bare(read("2")), "[0+2i 3 kg \"a\"]"},
      {bare(read("6")), bare(read("2i")), "0-3i"},
      {bare(read("(a 1)")), two_metres, "(a 1)"},
      {read("(1 . 2)"), two_metres, "(1 . 2)"},
      {two_metres, bare(read("0")), "error: singularity"},
      {two_metres, bare(read("1e-308")), "error: overflow"},
      {two_metres, bare(mixed), "error: must be scalar"},
      {two_metres, bare(aError::mk(gc(), "its own")), "error: its own"},
  };
  for (const auto& row : cases)
    EXPECT_EQ(show(DivideOutUnits(gc(), row.value, row.unit)), row.shown);
  // The division must build a new matrix: the dividend still shows its old cells.
  EXPECT_EQ(show(mixed), "[0+4i 6 kg \"a\"]");
}

TEST(Texts, EndAtTheirFirstNulWhetherOrNotTheLengthCountsIt) {
  using namespace std::string_view_literals;
  EXPECT_EQ(aString::mk(gc(), "ab\0cd"sv)->text(), "ab");
  EXPECT_EQ(aString::mk(gc(), ""sv)->text(), "");
  EXPECT_EQ(aSymbolicExpression::mk(gc(), "x+1"sv)->text(), "x+1");
  constexpr char kCounted[] = "name";
  EXPECT_EQ((string_val{kCounted, sizeof kCounted}).text(), "name");
  EXPECT_EQ((string_val{kCounted, sizeof kCounted - 1}).text(), "name");
  EXPECT_EQ((string_val{"", 1}).text(), "");
}

// Whatever else has been shared since, a shared text has its own spelling, and one just shared is
// made only once.
TEST(Texts, ASharedTextIsSpelledAsAskedAndMadeOnceWhileItIsRecent) {
  using namespace std::string_literals;
  std::vector<std::string> spellings = {"", "a", "ab", "ba", "a\0b"s};
  for (int i = 0; i < 5000; ++i) spellings.push_back("x" + std::to_string(i));
  for (const std::string& spelling : spellings) {
    const std::string_view text = spelling;
    sString* const made = aString::shared(gc(), text);
    EXPECT_EQ(made->text(), text.substr(0, text.find('\0'))) << spelling;
    if (text.find('\0') == text.npos) {
      EXPECT_EQ(aString::shared(gc(), text), made) << spelling;
    }
  }
  // By this second pass thousands of other texts have been shared, so an early one may be made
  // anew; only the spelling is checked.
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(aString::shared(gc(), spelling)->text(), spelling.substr(0, spelling.find('\0')));
  }
}

TEST(Numbers, NonintSaysWhatIsWrong) {
  // The limits are those of a 32-bit int, 2^31 - 1 at the top. A value 1e-11 away from 3 still
  // counts as whole, while NaN does not.
  const std::pair<double, IntegerTest> cases[] = {{-7, kInteger},
                                                  {2.99999999999, kInteger},
                                                  {2.5, kNotInteger},
                                                  {2147483647, kInteger},
                                                  {2147483648.0, kIntegerTooLarge},
                                                  {-2147483649.0, kIntegerTooSmall},
                                                  {std::nan(""), kNotInteger}};
  for (const auto& [x, answer] : cases) EXPECT_EQ(nonint(x), answer) << x;
  EXPECT_EQ(nonint(nullptr, make_number(gc(), 2, 1e-9)), kNotInteger);
}

// Numbers of every length, with and without a point and a sign, come to the nearest double, the
// one that a correctly rounding conversion of the whole text gives.
TEST(Numbers, DecimalsComeToTheNearestDouble) {
  std::mt19937 random(3);
  for (int round = 0; round < 20'000; ++round) {
    std::string digits(1 + random() % 18, '0');
    for (char& c : digits) c = static_cast<char>('0' + random() % 10);
    if (random() % 4 != 0) digits.insert(random() % (digits.size() + 1), ".");
    double nearest = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), nearest);
    const bool negative = random() % 2 != 0;
    const auto x = parse_decimal((negative ? "-" : "") + digits);
    ASSERT_TRUE(x.has_value()) << digits;
    // Comparing bits tells -0 from 0, which == would not, so a zero must keep its sign too.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*x),
              std::bit_cast<std::uint64_t>(negative ? -nearest : nearest))
        << digits;
  }
  for (const char* text : {".", "-.", "1..2", "1.2.", "2x", "1e", "+-1"}) {
    EXPECT_FALSE(parse_decimal(text).has_value()) << text;
  }
}

TEST(Failures, BecomeErrorValues) {
  EXPECT_EQ(failure_of([] { throw_float_fault(kFaultDivideByZero); }), "error: singularity");
  EXPECT_EQ(failure_of([] { require_finite(std::nan("")); }), "error: floating point error");
  EXPECT_EQ(failure_of([] { throw_float_fault(0xE06D7363); }),
            "error: EXCEPTION_UNKNOWN_EXCEPTION");
  EXPECT_EQ(failure_of(throw_gc_alloc_failure), "error: out of memory");
  EXPECT_THROW(failure_of([] { throw 1; }), int);

  std::feraiseexcept(FE_OVERFLOW);
  // Building the exception takes the raised flags into status and clears them, so a later check
  // does not meet this overflow again.
  EXPECT_TRUE(SE_FPEOverflow_Exception().status & FE_OVERFLOW);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// The remainder changes nothing, since descend(n - 1) is n - 1 and so below n + 1, but it leaves
// work after the call, so this is no plain tail call. The result equals levels.
int descend(int levels) {
  check_machine_stack();
  return levels == 0 ? 0 : 1 + descend(levels - 1) % (levels + 1);
}

TEST(MachineStack, DeepRecursionEndsInAnError) {
  EXPECT_EQ(failure_of([] { descend(10'000); }), "none");
  // INT_MAX - 1 is the largest argument for which levels + 1 does not overflow.
  EXPECT_EQ(failure_of([] { EXPECT_GT(descend(INT_MAX - 1), 0); }), "error: stack overflow");
}

TEST(FloatGuard, ShieldsTheComputationAndTheCallerFromEachOther) {
  const FloatGuard restore_afterwards;
  volatile double one = 1, zero = 0, result;
  std::fesetround(FE_UPWARD);
  feenableexcept(FE_DIVBYZERO);
  {
    // With the caller's trap in force, the first division would raise a signal. On x86-64 the long
    // double division runs in the x87 unit, which has its own control word. The sum is 1 when
    // rounding to nearest, but 1 + 2^-52 when rounding upward.
    const FloatGuard guard;
    result = one / zero;
    result = static_cast<long double>(one) / zero;
    result = one + 1e-30;
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  EXPECT_EQ(fegetexcept(), FE_DIVBYZERO);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
}

}  // namespace
}  // namespace rekon::test
