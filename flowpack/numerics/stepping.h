// What the methods for initial-value problems y' = D(x, y) have in common.
#pragma once

#include <functional>

#include "flowpack/numerics/lu.h"

namespace rekon {

inline constexpr const char* kStepTooSmall = "step size too small";

// Fills `dydx` with D(x, y). It refuses arguments that are not finite, and gives finite values.
using Derivatives = std::function<void(double x, VectorIn y, VectorOut dydx)>;

// The partial derivatives of D at one point.
struct Linearization {
  Vector dfdx;
  Grid dfdy;
  Poll poll;

  // The factors of diagonal * I - factor * dfdy.
  LuFactors iteration_matrix(double diagonal, double factor) const {
    Grid a = dfdy;
    for (double& cell : a.cells()) cell *= -factor;
    for (std::size_t i = 0; i < a.rows(); ++i) a(i, i) += diagonal;
    return lu_decompose(std::move(a), poll);
  }
};
using Jacobian = std::function<Linearization(double x, VectorIn y)>;

// Receives the points of a solution, in order.
using PointSink = std::function<void(double x, VectorIn y)>;

// Where a step starts.
struct SolutionPoint {
  double x;
  Vector y;
  Vector dydx;
};

// Where a trial step ends, and by how much that may be wrong.
struct Estimate {
  Vector y;
  Vector error;
};

// A step may err by eps * yscal[i] in component i.
struct ErrorBound {
  double eps;
  Vector yscal;

  // The share of the allowance that `yerr` takes: at most 1 for a step that is good enough.
  double share(VectorIn yerr) const {
    double largest = 0;
    for (std::size_t i = 0; i < yerr.size(); ++i) {
      largest = std::max(largest, std::abs(in_range(yerr[i]) / yscal[i]));
    }
    return largest / eps;
  }
};

// Moves `at.x` and `at.y` on by `htry`, or by less if the bound demands it, and answers the size
// that the next step should try.
using Stepper = std::function<double(SolutionPoint& at, double htry, const ErrorBound& bound)>;

// x + h, which must not be x again.
inline double step_end(double x, double h) {
  if (x + h == x) throw kStepTooSmall;
  return in_range(x + h);
}

}  // namespace rekon
