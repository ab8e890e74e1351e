// Integration over an interval in steps whose size follows the error.
#pragma once

#include "flowpack/numerics/stepping.h"

namespace rekon {

// The size against which the error of a component is measured, from its value and from its change
// over the coming step.
using ErrorScale = double (*)(double y, double change);

inline double relative_scale(double y, double change) {
  return std::abs(y) + std::abs(change) + 1e-30;
}
// The fast components of a stiff system decay to nothing, and need no relative accuracy there.
inline double stiff_scale(double y, double /*change*/) { return std::max(std::abs(y), 1.0); }

struct Integrator {
  Derivatives derivs;
  Stepper stepper;
  ErrorScale scale;
  double eps;
};

// Takes `y` from x1 to x2, in either direction, beginning with a step of the size of `h1`.
// `on_step`, if there is one, sees the point at which each step starts.
void integrate_adaptive(const Integrator& integrator, Vector& y, double x1, double x2, double h1,
                        const PointSink& on_step = nullptr);

// The first step of a run over a whole interval.
inline double opening_step(double x1, double x2) { return in_range(x2 - x1) * 0.01; }

// Gives `sink` the solution at x1 and at the end of each of `intervals` equal intervals.
void integrate_intervals(const Integrator& integrator, Vector y, double x1, double x2,
                         int intervals, const PointSink& sink);

// Gives `sink` both ends of one run and, between them, the starts of steps that lie at least
// `spacing` apart, as long as the points number no more than `capacity`.
void integrate_saving(const Integrator& integrator, Vector y, double x1, double x2, int capacity,
                      double spacing, const PointSink& sink);

}  // namespace rekon
