#include "flowpack/numerics/extrapolation.h"

#include <utility>

namespace rekon {
namespace {

constexpr double kErrorSafety = 0.25;  // Steps aim at this share of the error allowed.
constexpr double kStepSafety = 0.7;
constexpr double kMildestReduction = 0.7;
constexpr double kHarshestReduction = 1e-5;
constexpr double kRunawayReduction = 0.1;
constexpr double kLeastExcess = 0.1;  // So a step grows at most tenfold.
constexpr double kLeastError = 1e-30;

// Enters crossing k into Neville's scheme. `row` holds the extrapolations of crossing k - 1 by
// rising order, and is left holding those of crossing k.
Estimate poly_extrapolate(std::span<const int> substeps, std::vector<Vector>& row, Vector crossed) {
  const std::size_t k = row.size(), n = crossed.size();
  Estimate best{std::move(crossed), Vector(n)};
  for (std::size_t j = 0; j < k; ++j) {
    // Only the ratio of two substeps enters, so the length of the step cannot underflow here.
    const double ratio = static_cast<double>(substeps[k]) / substeps[k - 1 - j];
    for (std::size_t i = 0; i < n; ++i) {
      best.error[i] = (best.y[i] - row[j][i]) / (ratio * ratio - 1);
      row[j][i] = best.y[i];
      best.y[i] += best.error[i];
    }
  }
  row.push_back(best.y);
  return best;
}

}  // namespace

struct Extrapolation::Attempt {
  std::optional<double> reduction;  // The factor for the next try, when this one has failed.
  Vector y;
  Vector excess;  // [k], from 1: by what factor the step is too long for crossing k.
};

Extrapolation::Extrapolation(std::span<const int> substeps, double eps, double overhead)
    : substeps_(substeps), gain_(substeps.size(), substeps.size()) {
  double evaluations = 1;
  for (int count : substeps) work_.push_back(evaluations += count);
  for (std::size_t q = 2; q < substeps.size(); ++q) {
    for (std::size_t k = 1; k < q; ++k) {
      const double exponent = (work_[k] - work_[q]) / ((work_[q] - work_[0] + 1) * (2 * k + 1));
      gain_(k, q) = std::pow(kErrorSafety * eps, exponent);
    }
  }
  for (double& work : work_) work += overhead;
  last_ = 1;
  while (last_ + 1 < substeps.size() &&
         work_[last_ + 1] <= work_[last_] * gain_(last_, last_ + 1)) {
    ++last_;
  }
  target_ = last_;
}

double Extrapolation::step(const CrossingRule& rule, SolutionPoint& at, double htry,
                           const ErrorBound& bound) {
  if (proposed_ != std::pair(at.x, htry)) {
    fresh_ = true;
    target_ = last_;
  }
  for (double h = htry;;) {
    const double x = step_end(at.x, h);
    Attempt tried = attempt(rule, h, bound);
    if (tried.reduction) {
      h *= std::clamp(*tried.reduction, kHarshestReduction, kMildestReduction);
      continue;
    }
    at.x = x;
    at.y = std::move(tried.y);
    fresh_ = false;
    proposed_ = {x, h / choose_order(tried.excess, h == htry)};
    return proposed_->second;
  }
}

Extrapolation::Attempt Extrapolation::attempt(const CrossingRule& rule, double h,
                                              const ErrorBound& bound) const {
  std::vector<Vector> row;
  Vector excess;
  for (std::size_t k = 0;; ++k) {
    std::optional<Vector> crossed = rule(h, substeps_[k]);
    if (!crossed) return {kRunawayReduction, {}, {}};
    Estimate best = poly_extrapolate(substeps_, row, std::move(*crossed));
    const double share = std::max(bound.share(best.error), kLeastError / bound.eps);
    excess.push_back(std::pow(share / kErrorSafety, 1.0 / (2 * k + 1)));
    if (k == 0 || (k + 1 < target_ && !fresh_)) continue;
    if (share < 1) return {std::nullopt, std::move(best.y), std::move(excess)};
    if (const auto factor = reduction(k, excess[k])) return {factor, {}, {}};
  }
}

// Gives the step up when crossing k has missed by more than the crossings to come can gain.
std::optional<double> Extrapolation::reduction(std::size_t k, double excess) const {
  if (k == last_ || k == target_ + 1) return kStepSafety / excess;
  const std::size_t furthest = std::min(target_ + 1, last_);
  if (gain_(k, furthest) >= excess) return std::nullopt;
  if (k == target_) return 1 / excess;
  return gain_(k, target_) * (target_ == last_ ? kStepSafety : 1) / excess;
}

// Targets the crossing with the least work per unit length, and answers its excess.
double Extrapolation::choose_order(const Vector& excess, bool may_rise) {
  const std::size_t reached = excess.size() - 1;
  const auto limited = [&](std::size_t k) { return std::max(excess[k], kLeastExcess); };
  target_ = 1;
  for (std::size_t k = 2; k <= reached; ++k) {
    if (limited(k) * work_[k] < limited(target_) * work_[target_]) target_ = k;
  }
  const double chosen = limited(target_);
  if (!may_rise || target_ != reached || target_ == last_) return chosen;
  const double expected = std::max(chosen / gain_(target_, target_ + 1), kLeastExcess);
  if (expected * work_[target_ + 1] > chosen * work_[target_]) return chosen;
  ++target_;
  return expected;
}

}  // namespace rekon
