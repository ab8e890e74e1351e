/*
 * Solves two-point boundary value problems and compares the unknown starting values with exact
 * ones. A test supplies functions by name: a derivative, one that turns the unknowns into starting
 * values, and a score that is zero when the ends fit. The solver varies the unknowns until that
 * score vanishes.
 */
#include <cmath>

#include "platform/values/constructors.h"
#include "tests/fixtures/fixtures.h"
#include "tests/flowpack/solver_test.h"

namespace rekon::test {
namespace {

class BoundaryValue : public SolverTest {
 protected:
  // Of a second-order equation with y(x1) = start and y(x2) = end, where the slope is unknown.
  void set_ends(double start, double end) {
    define("load", [=](double, const Numbers& v) { return Numbers{start, v[0]}; });
    define("score", [=](double, const Numbers& y) { return Numbers{y[0] - end}; });
  }
};

TEST_F(BoundaryValue, ShootingFindsTheSlopeOfANonlinearProblem) {
  define("d", [](double, const Numbers& y) { return Numbers{y[1], 1.5 * y[0] * y[0]}; });
  set_ends(4, 1);  // y = 4 / (1 + x)^2
  // The exact slope is -8 / (1 + x)^3, thus -8 at 0. The second start is close enough already and
  // must come back unchanged to its last digit.
  EXPECT_NEAR(at(call("(sbval (matrix 1 1 -5) 0 1 d load score)"), 0), -8, 1e-7);
  EXPECT_EQ(outcome("(sbval (matrix 1 1 -8.000000000001) 0 1 d load score)"), "[-8.000000000001]");
}

TEST_F(BoundaryValue, TheLineSearchTamesAnOvershootingStep) {
  define_constant("still", "0");
  define("load", [](double, const Numbers& v) { return v; });
  define("score", [](double, const Numbers& y) { return Numbers{std::atan(y[0] - 3)}; });
  // The derivative is zero, so the end value is v itself. A full Newton step from 40 would land
  // near -2075, much farther from 3.
  EXPECT_NEAR(at(call("(sbval (matrix 1 1 40) 0 1 still load score)"), 0), 3, 1e-8);
}

TEST_F(BoundaryValue, ARootOfLargeScaleIsAccepted) {
  set_ends(0, 1e12);
  EXPECT_NEAR(at(call("(sbval (matrix 1 1 3e11) 0 1 oscillator load score)"), 0),
              1e12 / std::sin(1), 1);
}

TEST_F(BoundaryValue, AProblemWithoutASolutionIsAnError) {
  set_ends(0, 1);
  // Over this length v sin x ends at about 0 whatever the slope v, so 1 is out of reach. The
  // second score is at least 1 and has no root.
  EXPECT_TRUE(is<sError>(call("(sbval (matrix 1 1 1) 0 3.141592653589793 oscillator load score)")));
  define("score", [](double, const Numbers& y) { return Numbers{std::abs(y[0]) + 1}; });
  EXPECT_TRUE(is<sError>(call("(sbval (matrix 1 1 1) 0 1 oscillator load score)")));
}

TEST_F(BoundaryValue, FittingPadsTheShorterColumn) {
  // y = 1 / (1 + x)
  define("d", [](double, const Numbers& y) { return Numbers{y[1], y[2], -6 * std::pow(y[0], 4)}; });
  define("left", [](double, const Numbers& v) { return Numbers{1, v[0], v[1]}; });
  define("right", [](double, const Numbers& v) { return Numbers{0.5, -0.25, v[0]}; });
  define("score", [](double, const Numbers& y) { return y; });
  // The left end has two unknowns, y' = -1 and y'' = 2, and the right end one, y'' = 0.25. Each
  // end gets a column, and the shorter is filled up with 0.
  sAnyval* result = call("(bvalfit (matrix 2 1 1 1) (matrix 1 1 1) 0 1 0.5 d left right score)");
  EXPECT_NEAR(at(result, 0, 0), -1, 1e-7);
  EXPECT_NEAR(at(result, 1, 0), 2, 1e-7);
  EXPECT_NEAR(at(result, 0, 1), 0.25, 1e-7);
  EXPECT_EQ(at(result, 1, 1), 0);
}

TEST_F(BoundaryValue, AnInterruptionInScoreStaysAnInterruption) {
  set_ends(0, 1);
  define_raw("score", [&](sAnyval*, sAnyval*) {
    interrupted = true;
    return aError::mk(gc(), "interrupted");
  });
  EXPECT_EQ(outcome("(sbval (matrix 1 1 1) 0 1 oscillator load score)"), "interrupted @0");
}

}  // namespace
}  // namespace rekon::test
