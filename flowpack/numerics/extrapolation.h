// Extrapolation to step size zero, with Deuflhard's control of order and step size.
//
// A step is crossed several times, in more and more substeps, by a rule whose error is a series in
// the square of the substep. Crossing k, counted from 0, gives an extrapolated value of order
// 2k + 2; from crossing 1 on it also gives an estimate of the error.
#pragma once

#include <optional>

#include "flowpack/numerics/stepping.h"

namespace rekon {

// Crosses the step `h` in `substeps` parts. It answers nothing when its values run away.
using CrossingRule = std::function<std::optional<Vector>(double h, int substeps)>;

// Remembers from step to step which order is the cheapest, so one object serves one solve.
class Extrapolation {
 public:
  // `substeps` has an entry for each crossing that may be made, and must outlive the object.
  // `overhead` is what a step costs besides its crossings, counted in evaluations of D.
  Extrapolation(std::span<const int> substeps, double eps, double overhead);

  // Acts as a Stepper.
  double step(const CrossingRule& rule, SolutionPoint& at, double htry, const ErrorBound& bound);

 private:
  struct Attempt;

  Attempt attempt(const CrossingRule& rule, double h, const ErrorBound& bound) const;
  std::optional<double> reduction(std::size_t k, double excess) const;
  double choose_order(const Vector& excess, bool may_rise);

  std::span<const int> substeps_;
  Vector work_;         // The cost of crossings 0 to k.
  Grid gain_;           // (k, q): how much longer a step may be with crossing q than with k < q.
  std::size_t last_;    // The last crossing that can pay off at this accuracy.
  std::size_t target_;  // The crossing at which the next step is expected to converge.
  bool fresh_ = true;   // No earlier step backs the target.
  std::optional<std::pair<double, double>> proposed_;  // The next x and h, as the last step saw it.
};

}  // namespace rekon
