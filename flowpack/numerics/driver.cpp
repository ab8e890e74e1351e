/*
 * Carries a solution from x1 to x2 in steps whose size the stepper proposes anew each time. Both
 * other functions rest on integrate_adaptive: integrate_intervals calls it afresh for each
 * interval, while integrate_saving makes one run and picks the points to keep through on_step. The
 * vector passed in changes only when x2 is reached, and a run that cannot get there ends in a
 * thrown text.
 */
#include "flowpack/numerics/driver.h"

#include <utility>

namespace rekon {

// Counts within one call of integrate_adaptive, so each interval begins with the full allowance.
constexpr int kMaxSteps = 10000;

void integrate_adaptive(const Integrator& integrator, Vector& y, double x1, double x2, double h1,
                        const PointSink& on_step) {
  // Positions are compared through this sign: a product of two short lengths would underflow.
  const double direction = x2 > x1 ? 1 : -1;
  SolutionPoint at{x1, y, Vector(y.size())};
  ErrorBound bound{integrator.eps, Vector(y.size())};
  double h = direction * std::abs(h1);
  for (int step = 0; step < kMaxSteps; ++step) {
    integrator.derivs(at.x, at.y, at.dydx);
    for (std::size_t i = 0; i < y.size(); ++i) {
      bound.yscal[i] = in_range(integrator.scale(at.y[i], h * at.dydx[i]));
    }
    if (on_step) on_step(at.x, at.y);
    // Cuts the step to end on x2: at 0.9 with h = 0.3 and x2 = 1, h becomes 0.1.
    if (direction * (at.x + h - x2) > 0) h = x2 - at.x;
    h = integrator.stepper(at, h, bound);
    if (direction * (at.x - x2) >= 0) {
      y = std::move(at.y);
      return;
    }
    // Comes after the test of arrival, because the size proposed for a step beyond x2 no longer
    // matters.
    if (h == 0) throw kStepTooSmall;
  }
  throw "too many integrator steps";
}

void integrate_intervals(const Integrator& integrator, Vector y, double x1, double x2,
                         int intervals, const PointSink& sink) {
  const double h = (x2 - x1) / intervals;
  double x = x1;
  sink(x, y);
  for (int k = 0; k < intervals; ++k) {
    const double start = std::exchange(x, step_end(x, h));
    integrate_adaptive(integrator, y, start, x, h / 2);
    sink(x, y);
  }
}

void integrate_saving(const Integrator& integrator, Vector y, double x1, double x2, int capacity,
                      double spacing, const PointSink& sink) {
  int saved = 0;
  double last_saved = x1;
  integrate_adaptive(integrator, y, x1, x2, opening_step(x1, x2), [&](double x, VectorIn values) {
    const bool due = saved == 0 || std::abs(x - last_saved) >= std::abs(spacing);
    // One place is held back for x2, which is stored after the run: a capacity of 3 lets two
    // points through here. The first of them is x1, whatever the spacing.
    if (!due || saved == capacity - 1) return;
    sink(x, values);
    last_saved = x;
    ++saved;
  });
  sink(x2, y);
}

}  // namespace rekon
