/*
 * Checks multigrid and relax on square grids, where the largest difference from a known function
 * measures the error. Each test writes named grids into the fixture and runs a solver over them;
 * the last one provokes singular, overflowing, endless and interrupted runs.
 */
#include <cmath>

#include "tests/flowpack/solver_test.h"

namespace rekon::test {
namespace {

class Elliptic : public SolverTest {
 protected:
  // Gives 16 intervals, a power of two as multigrid requires. Dividing an index by 16. maps it
  // onto 0 to 1.
  static constexpr int kSide = 17;
  using Field = std::function<double(double, double)>;

  void define_grid(const std::string& name, const Field& field) {
    define_value(name, matrix(kSide, kSide, [&](int i, int j) { return field(i / 16., j / 16.); }));
  }
  void define_stencil(const Numbers& coefficients) {
    for (char name = 'a'; double coefficient : coefficients) {
      define_grid({name++}, [=](double, double) { return coefficient; });
    }
  }
  static double distance(sAnyval* result, const Field& exact) {
    double largest = 0;
    for (int i = 0; i < kSide; ++i) {
      for (int j = 0; j < kSide; ++j) {
        largest = std::max(largest, std::abs(at(result, i, j) - exact(i / 16., j / 16.)));
      }
    }
    return largest;
  }
};

TEST_F(Elliptic, MultigridConvergesToASolutionThatTheStencilHoldsExactly) {
  // Cubic in x and quadratic in y, so the five-point difference has no error of its own, and zero
  // on the border.
  const Field exact = [](double x, double y) { return (x - x * x * x) * y * (1 - y); };
  define_grid("m", [](double x, double y) { return -6 * x * y * (1 - y) - 2 * (x - x * x * x); });
  EXPECT_LT(distance(call("(multigrid m 0.99999999999)"), exact), 1e-3);
  EXPECT_LT(distance(call("(multigrid m 15)"), exact), 1e-13);
}

TEST_F(Elliptic, RelaxationTellsItsFourNeighboursApart) {
  // In grid steps this is i + 3j, so the source term is (1.1 - 0.9) * 1 + (1.2 - 0.8) * 3 = 1.4.
  // Mixing up two neighbours would miss the exact answer.
  const Field exact = [](double x, double y) { return 16 * x + 48 * y; };
  define_stencil({1.1, 0.9, 1.2, 0.8, -4, 0.2 + 0.4 * 3});
  define_grid("u",
              [&](double x, double y) { return x * y * (1 - x) * (1 - y) > 0 ? 0 : exact(x, y); });
  EXPECT_LT(distance(call("(relax a b c d e f u 0.97)"), exact), 2e-3);
}

TEST_F(Elliptic, ASolvedGridIsAccepted) {
  const Field exact = [](double x, double y) { return (x * x - y * y) / 3; };
  define_stencil({1, 1, 1, 1, -4, 0});
  // The start already solves the equations up to rounding, and must come back unchanged.
  define_grid("u", exact);
  EXPECT_EQ(distance(call("(relax a b c d e f u 0.95)"), exact), 0);
}

TEST_F(Elliptic, FailuresAreErrors) {
  define_stencil({1, 1, 1, 1, -4, 1e308});
  define_grid("zero", [](double, double) { return 0; });
  EXPECT_EQ(outcome("(relax a b c d zero a zero 0.9)"), "singularity @0");
  EXPECT_EQ(outcome("(relax a b c d e f zero 0.9)"), "overflow @0");
  EXPECT_EQ(outcome("(relax a zero zero zero a a zero 1)"), "too many iterations @0");
  EXPECT_EQ(outcome("(multigrid f 1)"), "overflow @0");
  polls_until_interrupt = 5;
  EXPECT_EQ(outcome("(multigrid a 2000000000)"), "interrupted @0");
  EXPECT_EQ(outcome("(relax a b c d e a zero 0.9)"), "interrupted @0");
}

}  // namespace
}  // namespace rekon::test
