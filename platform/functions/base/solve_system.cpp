#include "platform/functions/base/solve_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rekon {
namespace {

constexpr double kDifferenceStep = 6e-6;  // The cube root of the rounding unit.
constexpr double kVisibleChange = 1e-12;  // A smaller share of a value is lost in its rounding.
constexpr int kWidenings = 12;
constexpr double kWidening = 100;

}  // namespace

double Constraints::violation_norm(const Reals& x) const {
  const std::optional<Reals> values = residuals(x);
  if (!values) return HUGE_VAL;
  double norm = 0;
  for (std::size_t i = 0; i < values->size(); ++i)
    norm = std::hypot(norm, violation(i, (*values)[i]));
  return norm;
}

Reals scales_at(const Reals& x, const Reals& guess, Scale scale) {
  Reals scales(x.size());
  for (std::size_t j = 0; j < x.size(); ++j) {
    const double guessed = guess[j] != 0 ? std::abs(guess[j]) : 1;
    const bool own = scale == Scale::kOwnSize && x[j] != 0;
    scales[j] = std::max(std::abs(x[j]), own ? 0 : guessed);
  }
  return scales;
}

// A row that dwarfs the effect of every step (x = 1e20 from a guess of 1) gets longer steps.
LinearModel::LinearModel(const VectorFunction& f, const Reals& x, Reals at_x, const Reals& scales)
    : values(std::move(at_x)), slopes(values.size(), Reals(x.size())) {
  std::vector<std::size_t> unresolved(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) unresolved[i] = i;
  double step = kDifferenceStep;
  for (int round = 0; round <= kWidenings && !unresolved.empty(); ++round, step *= kWidening) {
    Reals change(values.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
      // A side on which f is undefined is replaced by x itself.
      const auto probe = [&](double side) {
        Reals near = x;
        near[j] += side * step * std::max(scales[j], std::abs(x[j]));
        std::optional<Reals> there = f(near);
        return there ? std::pair(near[j], *std::move(there)) : std::pair(x[j], values);
      };
      const auto [right, above] = probe(1);
      // Over a step longer than the scale, the two sides of a square would cancel.
      const auto [left, below] = step < 1 ? probe(-1) : std::pair(x[j], values);
      for (std::size_t i : unresolved) {
        const double slope = (above[i] - below[i]) / ((right - left) / scales[j]);
        slopes[i][j] = std::isfinite(slope) ? slope : 0;
        change[i] += std::abs(above[i] - values[i]) + std::abs(below[i] - values[i]);
      }
    }
    std::erase_if(unresolved,
                  [&](std::size_t i) { return change[i] >= kVisibleChange * std::abs(values[i]); });
  }
}

double LinearModel::sensitivity(std::size_t i) const {
  double sum = 0;
  for (double slope : slopes[i]) sum += std::abs(slope);
  return sum;
}

double LinearModel::weight(std::size_t i) const {
  constexpr double kFurthest = 1e30;
  const double size = std::abs(values[i]), slope = sensitivity(i);
  if (slope > 0 && std::isfinite(slope)) return std::max(slope, size / kFurthest);
  return size > 0 ? size : 1;
}

Reals Nudges::next(const Reals& scales, double spread) {
  Reals direction = scales;
  for (double& component : direction) {
    component *= spread * (2.0 * static_cast<double>(bits_()) / std::mt19937::max() - 1);
  }
  return direction;
}

Reals moved(Reals x, const Reals& direction, double factor) {
  for (std::size_t j = 0; j < x.size(); ++j) x[j] += factor * direction[j];
  return x;
}

}  // namespace rekon
