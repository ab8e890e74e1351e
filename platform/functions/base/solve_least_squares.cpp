// Roots and least violations, by MINPACK's Levenberg-Marquardt method.
#include <cminpack.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/functions/base/solve_system.h"

namespace rekon {
namespace {

constexpr int kMaxEvaluations = 400;  // In one run, without those for slopes.
constexpr int kMaxRuns = 8;           // In one descent.

// One run, which minimises the sum of the squares of violation[i] / weights[i].
class LeastSquares {
 public:
  LeastSquares(const Constraints& constraints, Reals weights, Reals scales)
      : constraints_(constraints), weights_(std::move(weights)), scales_(std::move(scales)) {}

  Reals run(Reals x) {
    // The method wants no fewer rows than unknowns; those added stay zero.
    const int n = static_cast<int>(x.size()), m = std::max(n, static_cast<int>(weights_.size()));
    Reals rows(m), slopes(x.size() * m), work(6 * rows.size());
    const auto scratch = [&](int k) { return &work[k * rows.size()]; };
    std::vector<int> pivots(n);
    int evaluations, linearizations;
    lmder(call_back, this, m, n, x.data(), rows.data(), slopes.data(), m, 0, 0, 0, kMaxEvaluations,
          scratch(0), 1, first_radius(x, m), 0, &evaluations, &linearizations, pivots.data(),
          scratch(1), scratch(2), scratch(3), scratch(4), scratch(5));
    bridge_.rethrow();
    return x;
  }

 private:
  // The first step may be as long as the violations call for, however small x is, but not much
  // longer: contradictory rows would send it so far that rounding hides the contradiction. The
  // library wants it as a multiple of x, and measures both by their effect on the rows.
  double first_radius(const Reals& x, std::size_t m) const {
    constexpr double kReach = 100;
    Reals rows(m), slopes(m * x.size());
    fill_rows(x, rows.data(), m);
    fill_slopes(x, slopes.data(), m);
    double size = 0;
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double effect = enorm(m, &slopes[j * m]);
      size = std::hypot(size, x[j] * (effect > 0 ? effect : 1));
    }
    return std::clamp(kReach * enorm(m, rows.data()) / (size > 0 ? size : 1), DBL_MIN, DBL_MAX);
  }

  static int call_back(void* self, int m, int n, const double* x, double* rows, double* slopes,
                       int /*leading*/, int request) {
    auto& run = *static_cast<LeastSquares*>(self);
    const bool completed = run.bridge_.run([&] {
      const Reals point(x, x + n);
      request == 1 ? run.fill_rows(point, rows, m) : run.fill_slopes(point, slopes, m);
    });
    return completed ? 0 : -1;
  }

  void fill_rows(const Reals& x, double* rows, std::size_t m) const {
    constexpr double kRepellent = 1e300;  // Makes the method step back.
    const std::optional<Reals> values = constraints_.residuals(x);
    std::fill_n(rows, m, 0);
    for (std::size_t i = 0; i < weights_.size(); ++i) {
      const double row = values ? constraints_.violation(i, (*values)[i]) / weights_[i] : HUGE_VAL;
      rows[i] = std::clamp(row, -kRepellent, kRepellent);
    }
  }

  void fill_slopes(const Reals& x, double* slopes, std::size_t m) const {
    std::fill_n(slopes, m * x.size(), 0);
    const std::optional<Reals> values = constraints_.residuals(x);
    if (!values) return;
    const LinearModel model(constraints_.residuals, x, *values, scales_);
    for (std::size_t i = 0; i < weights_.size(); ++i) {
      if (constraints_.violation(i, model.values[i]) != model.values[i]) continue;
      for (std::size_t j = 0; j < x.size(); ++j) {
        const double slope = model.slopes[i][j] / weights_[i] / scales_[j];
        slopes[j * m + i] = std::isfinite(slope) ? slope : 0;
      }
    }
  }

  const Constraints& constraints_;
  Reals weights_;
  Reals scales_;
  ExceptionBridge bridge_;
};

enum class Weighting { kEqual, kBySensitivity };

// Runs again and again, scaled afresh, until neither way of scaling moves the point.
Reals descend(const Constraints& constraints, Reals x, const Reals& guess, Weighting weighting) {
  for (int run = 0, idle = 0; run < kMaxRuns && idle < 2; ++run) {
    const std::optional<Reals> values = constraints.residuals(x);
    if (!values || constraints.violation_norm(x) == 0) break;
    const Reals scales = scales_at(x, guess, run % 2 == 0 ? Scale::kAtLeastGuess : Scale::kOwnSize);
    Reals weights(values->size(), 1);
    if (weighting == Weighting::kBySensitivity) {
      const LinearModel model(constraints.residuals, x, *values, scales);
      for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = model.weight(i);
    }
    const Reals next = LeastSquares(constraints, weights, scales).run(x);
    idle = next == x ? idle + 1 : 0;
    x = next;
  }
  return x;
}

}  // namespace

std::optional<Reals> descend_to_root(const Constraints& constraints, const Reals& start,
                                     const Reals& guess) {
  return as_root(constraints, descend(constraints, start, guess, Weighting::kBySensitivity), guess);
}

std::optional<Reals> find_root(const Constraints& constraints, const Reals& guess) {
  if (auto root = descend_to_root(constraints, guess, guess)) return root;
  // The guess may lie on a ridge or in a dead end, so the search starts again further and further
  // off.
  const Reals scales = scales_at(guess, guess, Scale::kOwnSize);
  Nudges nudges;
  for (double spread : {0.1, 1.0, 3.0, 3.0, 10.0, 10.0, 100.0, 1000.0}) {
    const Reals nudge = nudges.next(scales, spread);
    for (double side : {1, -1}) {
      if (auto root = descend_to_root(constraints, moved(guess, nudge, side), guess)) return root;
    }
  }
  return std::nullopt;
}

Reals least_violation(const Constraints& constraints, const Reals& guess) {
  constexpr double kNudge = 0.01, kClearlyLess = 1 - 1e-9;
  Reals best = descend(constraints, guess, guess, Weighting::kEqual);
  // A descent also rests on a ridge, from which a nudge brings it down.
  const Reals nudge = Nudges().next(scales_at(best, guess, Scale::kAtLeastGuess), kNudge);
  for (double side : {1, -1}) {
    const Reals other = descend(constraints, moved(best, nudge, side), guess, Weighting::kEqual);
    if (constraints.violation_norm(other) < kClearlyLess * constraints.violation_norm(best)) {
      best = other;
    }
  }
  return best;
}

}  // namespace rekon
