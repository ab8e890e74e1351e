#include "flowpack/numerics/newton.h"

#include <numeric>
#include <optional>
#include <utility>

#include "flowpack/numerics/lu.h"

namespace rekon {
namespace {

constexpr int kMaxIterations = 200;
constexpr double kRootResidual = 1e-8;
constexpr double kRootStep = 1e-8;  // Relative, like the next three.
constexpr double kNegligibleStep = 3e-16;
constexpr double kLongestStep = 100;
constexpr double kDifferenceStep = 1e-8;
constexpr double kSufficientDecrease = 1e-4;
constexpr double kFlatMerit = 1e-12;

double dot(VectorIn a, VectorIn b) {
  return in_range(std::inner_product(a.begin(), a.end(), b.begin(), 0.0));
}

double length(VectorIn v) {
  return std::accumulate(v.begin(), v.end(), 0.0,
                         [](double sum, double x) { return std::hypot(sum, x); });
}

double relative_size(VectorIn step, VectorIn x) {
  double largest = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    largest = std::max(largest, std::abs(in_range(step[i])) / std::max(std::abs(x[i]), 1.0));
  }
  return largest;
}

struct Iterate {
  Vector x;
  Vector f;
  double merit;  // Half the sum of the squares of f.
};

Iterate newton_merit(const Residual& residual, Vector x) {
  Vector f(x.size());
  residual(x, f);
  const double merit = 0.5 * dot(f, f);
  return {std::move(x), std::move(f), merit};
}

Grid fd_jacobian(const Residual& residual, const Iterate& at) {
  const std::size_t n = at.x.size();
  Grid jacobian(n, n);
  Vector x = at.x;
  for (std::size_t j = 0; j < n; ++j) {
    const double h = kDifferenceStep * std::abs(x[j]);
    x[j] += h == 0 ? kDifferenceStep : h;
    residual(x, jacobian.column(j));
    const double moved = x[j] - at.x[j];
    for (std::size_t i = 0; i < n; ++i) jacobian(i, j) = (jacobian(i, j) - at.f[i]) / moved;
    x[j] = at.x[j];
  }
  return jacobian;
}

// Whether the merit is level here, which makes a point that is no root a spurious minimum.
bool is_level(const Iterate& at, VectorIn gradient) {
  const double scale = std::max(at.merit, 0.5 * static_cast<double>(at.x.size()));
  for (std::size_t i = 0; i < at.x.size(); ++i) {
    if (std::abs(gradient[i]) * std::max(std::abs(at.x[i]), 1.0) / scale >= kFlatMerit)
      return false;
  }
  return true;
}

// A rejected fraction t of the step, where the merit was merit(0) + slope t + bend t^2.
struct Rejected {
  double t;
  double bend;
};

// The minimum of the cubic that has the merit's slope at 0 and passes through both points.
double cubic_minimum(double slope, Rejected latest, Rejected earlier) {
  const double a = (latest.bend - earlier.bend) / (latest.t - earlier.t);
  const double b = (latest.t * earlier.bend - earlier.t * latest.bend) / (latest.t - earlier.t);
  if (a == 0) return -slope / (2 * b);
  const double discriminant = in_range(b * b - 3 * a * slope);
  if (discriminant < 0) throw kRootFinderFailed;
  return (std::sqrt(discriminant) - b) / (3 * a);
}

// Backtracks along `step` until the merit has fallen enough, or no step worth taking is left.
std::optional<Iterate> line_search(const Residual& residual, const Iterate& from, VectorIn step,
                                   double slope) {
  const double size = relative_size(step, from.x);
  std::optional<Rejected> earlier;
  for (double t = 1; t * size >= kNegligibleStep;) {
    Vector x(step.size());
    add_scaled(x, from.x, t, step);
    Iterate trial = newton_merit(residual, std::move(x));
    if (trial.merit <= from.merit + kSufficientDecrease * t * slope) return trial;
    const Rejected latest{t, (trial.merit - from.merit - t * slope) / (t * t)};
    const double best =
        earlier ? cubic_minimum(slope, latest, *earlier) : -slope / (2 * latest.bend);
    t = std::clamp(best, 0.1 * t, 0.5 * t);
    earlier = latest;
  }
  return std::nullopt;
}

}  // namespace

bool newton_solve(const Residual& residual, Vector& x, const Poll& poll) {
  const std::size_t n = x.size();
  Iterate at = newton_merit(residual, x);
  if (largest_magnitude(at.f) < 0.01 * kRootResidual) return true;
  const double longest = kLongestStep * std::max(length(x), static_cast<double>(n));
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    Grid jacobian = fd_jacobian(residual, at);
    Vector gradient(n), step(n);
    for (std::size_t i = 0; i < n; ++i) {
      gradient[i] = dot(jacobian.column(i), at.f);
      step[i] = -at.f[i];
    }
    lu_back_substitute(lu_decompose(std::move(jacobian), poll), step);

    // Rounding keeps the residual of a problem of large scale from ever looking small. When the
    // search stalls, it is the full Newton step that tells such a root from a dead end.
    const bool at_root = relative_size(step, x) <= kRootStep;
    if (const double full = length(step); full > longest) {
      for (double& component : step) component *= longest / full;
    }
    std::optional<Iterate> next = line_search(residual, at, step, dot(gradient, step));
    if (!next)
      return largest_magnitude(at.f) < kRootResidual || (at_root && !is_level(at, gradient));

    at = std::move(*next);
    add_scaled(step, at.x, -1, x);
    x = at.x;
    if (largest_magnitude(at.f) < kRootResidual) return true;
    if (relative_size(step, x) < kNegligibleStep) return at_root;
  }
  throw kRootFinderFailed;
}

}  // namespace rekon
