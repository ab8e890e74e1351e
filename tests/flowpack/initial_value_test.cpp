/*
 * Runs the initial value solvers on calls written as text and checks the matrices or errors that
 * come back, where a row is x followed by the components of y. Derivatives and Jacobians are C++
 * lambdas or constants registered under a name, so a test defines them before it calls a text that
 * uses the name. Names last for one test, as GoogleTest builds a new fixture for each.
 */
#include <cfenv>
#include <cmath>

#include "platform/values/constructors.h"
#include "tests/fixtures/fixtures.h"
#include "tests/flowpack/solver_test.h"

namespace rekon::test {
namespace {

using InitialValue = SolverTest;

// Every adaptive solver, called for y, x1 and x2 at an accuracy of 1e-10.
std::vector<std::string> adaptive_calls(const std::string& problem, const std::string& d,
                                        const std::string& j) {
  const std::string stiff = d + " " + j;
  // The capitalised names take the count 4 before the functions and the accuracy last. The others
  // take the accuracy first and end with the most rows to save, 50, and the least spacing, 0.
  return {"(Rkadapt " + problem + " 4 " + d + " 1e-10)",
          "(Bulstoer " + problem + " 4 " + d + " 1e-10)",
          "(Stiffb " + problem + " 4 " + stiff + " 1e-10)",
          "(Stiffr " + problem + " 4 " + stiff + " 1e-10)",
          "(rkadapt " + problem + " 1e-10 " + d + " 50 0)",
          "(bulstoer " + problem + " 1e-10 " + d + " 50 0)",
          "(stiffb " + problem + " 1e-10 " + stiff + " 50 0)",
          "(stiffr " + problem + " 1e-10 " + stiff + " 50 0)"};
}

TEST_F(InitialValue, EveryRowLiesOnTheExactSolutionInBothDirections) {
  // Nonlinear, coupled and dependent on x, with the solution (1 / (1 + x^2), atan x).
  define("d", [](double x, const Numbers& y) { return Numbers{-2 * x * y[0] * y[0], y[0]}; });
  define(
      "j",
      [](double x, const Numbers& y) {
        // Each row holds the derivative by x, then those by y[0] and y[1]: -2 * x * y[0]^2 gives
        // the first three cells and y[0] the last three.
        return Numbers{-2 * y[0] * y[0], -4 * x * y[0], 0, 0, 1, 0};
      },
      true);
  for (const std::string end : {"3", "-3"}) {
    auto calls = adaptive_calls("(matrix 2 1 1 0) 0 " + end, "d", "j");
    // The sevens in the second column must be ignored, as only the start (1, 0) fits the solution.
    // The step 3 / 384 is 2^-7, so the abscissae add up without rounding and end on 3 itself.
    calls.push_back("(rkfixed (matrix 2 2 1 7 0 7) 0 " + end + " 384 d)");
    for (const std::string& text : calls) {
      SCOPED_TRACE(text);
      sAnyval* result = call(text);
      EXPECT_EQ(at(result, 0), 0);
      EXPECT_EQ(at(result, -1), std::stod(end));
      for (int row = 0; row < as<sMatrix>(result)->rows(); ++row) {
        const double x = at(result, row);
        EXPECT_NEAR(at(result, row, 1), 1 / (1 + x * x), 2e-9);
        EXPECT_NEAR(at(result, row, 2), std::atan(x), 2e-9);
      }
    }
  }
}

// The slope 1e170 over a length of 1e-170 raises y from 0 to 1, while the square of either number
// leaves the range of a double.
TEST_F(InitialValue, ATinyIntervalIsCrossedWhole) {
  define_constant("steep", "1e170");
  define_constant("j", "(zeros 1 2)");
  for (const std::string& text : adaptive_calls("0 0 1e-170", "steep", "j")) {
    EXPECT_NEAR(at(call(text), -1, 1), 1, 1e-12) << text;
  }
}

TEST_F(InitialValue, FixedStepsAreClassicalAndTheirAbscissaeAccumulate) {
  sAnyval* result = call("(rkfixed 1 0 1 10 decay)");
  ASSERT_EQ(as<sMatrix>(result)->rows(), 11);
  EXPECT_EQ(at(result, 3), 0.1 + 0.1 + 0.1);
  // For y' = -y one classical step of 0.1 multiplies y by 0.9048375. The tenth power is about 3e-7
  // away from exp(-1), so the tolerance accepts this method and not just an accurate one.
  EXPECT_NEAR(at(result, 10, 1), std::pow(1 - 0.1 + 0.01 / 2 - 0.001 / 6 + 0.0001 / 24, 10), 1e-15);
}

TEST_F(InitialValue, SavedPointsKeepToTheirCountAndSpacing) {
  const auto rows = [&](const std::string& text) { return as<sMatrix>(call(text))->rows(); };
  EXPECT_EQ(rows("(rkadapt 1 0 10 1e-9 decay 2 0)"), 2);
  EXPECT_EQ(rows("(bulstoer 1 0 10 1e-9 decay 2.00000000001 0)"), 2);
  // Counts a little short of 3 and of 2, as arithmetic gives them: each passes as an integer, and
  // is kept as that integer.
  for (const auto& [text, count] :
       {std::pair{"(rkadapt 1 0 10 1e-9 decay 2.9999999999999996 0)", 3},
        std::pair{"(bulstoer 1 0 10 1e-9 decay 1.9999999999999998 0)", 2}}) {
    // Truncation would turn these counts into 2 and 1. An error is no matrix, so the pointer would
    // be null.
    const auto* result = as<sMatrix>(call(text));
    ASSERT_NE(result, nullptr) << outcome(text);
    EXPECT_EQ(result->rows(), count) << text;
  }
  EXPECT_EQ(rows("(rkadapt 1 0 10 1e-9 decay 7 0)"), 7);
  EXPECT_EQ(rows("(rkadapt 1 0 10 1e-9 decay 100 1e308)"), 2);
  // The sign of the spacing is ignored. Three gaps of at least 3 leave at most 1 of the interval
  // of 10 for the last gap, so the loop stops at row 3.
  sAnyval* spaced = call("(rkadapt 1 0 10 1e-9 decay 100 -3)");
  ASSERT_EQ(as<sMatrix>(spaced)->rows(), 5);
  for (int row : {1, 2, 3}) EXPECT_GE(at(spaced, row) - at(spaced, row - 1), 3);
}

TEST_F(InitialValue, ExtrapolationRaisesItsOrder) {
  for (const char* text : {"(bulstoer 1 0 10 1e-12 decay 10000 0)",
                           "(stiffb 1 0 10 1e-12 decay decay_jacobian 10000 0)"}) {
    sAnyval* result = call(text);
    EXPECT_NEAR(at(result, -1, 1), std::exp(-10), 1e-12) << text;
    EXPECT_LE(as<sMatrix>(result)->rows(), 20) << text;
  }
}

TEST_F(InitialValue, RobertsonsReactionsDoNotOverflow) {
  define("d", [](double, const Numbers& y) {
    const double slow = 0.04 * y[0] - 1e4 * y[1] * y[2], fast = 3e7 * y[1] * y[1];
    return Numbers{-slow, slow - fast, fast};
  });
  define(
      "j",
      [](double, const Numbers& y) {
        return Numbers{
            0,           -0.04, 1e4 * y[2], 1e4 * y[1], 0, 0.04, -1e4 * y[2] - 6e7 * y[1],
            -1e4 * y[1], 0,     0,          6e7 * y[1], 0};
      },
      true);
  for (const std::string solver : {"Stiffb", "Stiffr"}) {
    sAnyval* result = call("(" + solver + " (matrix 3 1 1 0 0) 0 40 10 d j 1e-10)");
    EXPECT_NEAR(at(result, 10, 1), 0.7158270687194, 1e-8) << solver;
    EXPECT_NEAR(at(result, 10, 2), 9.185534764558e-06, 1e-10) << solver;
  }
}

TEST_F(InitialValue, AMethodAtItsLimitSaysSo) {
  define("square", [](double, const Numbers& y) { return Numbers{y[0] * y[0]}; });
  define("jump", [](double x, const Numbers&) { return Numbers{x > 0 ? 1e30 : 0}; });
  define_constant("huge", "1e308");
  define_constant("flat", "(zeros 1 2)");
  define_constant("singular", "(matrix 1 2 0 4)");
  // Doubles near 1e17 lie 16 apart, so a step of 64 / 100 does not move x. The solution of y' =
  // y^2 is 1 / (1 - x), which has no value at 1, inside the interval. The length from -1e308 to
  // 1e308 exceeds the largest double, and so does a change of 10 * 1e308.
  const std::pair<const char*, const char*> cases[] = {
      {"(rkfixed 1 1e17 100000000000000064 100 decay)", "step size too small @5"},
      {"(Rkadapt 1 1e17 100000000000000064 100 decay 1e-3)", "step size too small @0"},
      {"(bulstoer 1 0 2 1e-9 square 2 0)", "step size too small @0"},
      {"(rkadapt (matrix 2 1 1 0) 0 1e6 1e-9 oscillator 2 0)", "too many integrator steps @0"},
      {"(stiffr 0 0 1 1e-9 jump flat 2 0)", "not converging @0"},
      {"(Stiffr 1 0 1 1 decay singular 1e-3)", "root finder failed @0"},
      {"(rkfixed 1 0 10 1 huge)", "overflow @0"},
      {"(rkfixed 1 -1e308 1e308 10 decay)", "overflow @0"},
      {"(rkadapt 1 -1e308 1e308 1e-3 decay 2 0)", "overflow @0"},
      {"(Stiffb 1 0 1e308 1 huge flat 1e-3)", "overflow @0"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(outcome(text), expected) << text;
}

TEST_F(InitialValue, AFunctionMayKeepItsArguments) {
  TracedVector<sAnyval*> kept;
  std::string seen;
  define_raw("keeper", [&](sAnyval* x, sAnyval* y) {
    // Both pointers stay in use after the call, so a solver that reused one object for its
    // arguments would make the later text differ from the one noted here.
    kept.insert(kept.end(), {x, y});
    seen += show(x) + show(y);
    return y;
  });
  call("(rkfixed (matrix 2 1 1 2) 0 1 40 keeper)");
  collect_and_overwrite();
  std::string afterwards;
  for (sAnyval* value : kept) afterwards += show(value);
  EXPECT_EQ(afterwards, seen);
  EXPECT_EQ(kept.size(), 2 * 40 * 5u);
}

TEST_F(InitialValue, AFunctionMayCallASolver) {
  // The inner solve gives exp(-1) in its second row, so the outer equation is y' = y / e, with the
  // value exp(exp(-1)) at 1.
  define("nested", [&](double, const Numbers& y) {
    return Numbers{y[0] * at(call("(bulstoer 1 0 1 1e-12 decay 2 0)"), 1, 1)};
  });
  EXPECT_NEAR(at(call("(bulstoer 1 0 1 1e-9 nested 2 0)"), 1, 1), std::exp(std::exp(-1)), 1e-9);
}

TEST_F(InitialValue, ALongSolveCanBeInterrupted) {
  polls_until_interrupt = 2;
  // A million steps need far more than 10000 evaluations, so the count shows that the solver
  // stopped early.
  EXPECT_EQ(outcome("(rkfixed 1 0 1 1000000 decay)"), "interrupted @0");
  EXPECT_LT(evaluations, 10000);
}

TEST_F(InitialValue, TheCallersRoundingIsNeitherUsedNorLost) {
  const double nearest = at(call("(rkfixed 1 0 1 30 decay)"), -1, 1);
  std::fesetround(FE_UPWARD);
  sAnyval* result = call("(rkfixed 1 0 1 30 decay)");
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The mode belongs to the thread and would otherwise reach the tests that follow.
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(at(result, -1, 1), nearest);
}

}  // namespace
}  // namespace rekon::test
