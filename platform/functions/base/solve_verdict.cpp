// Whether the point where a search has ended is a solution.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/functions/base/solve_system.h"

namespace rekon {
namespace {

constexpr double kRounding = 16 * DBL_EPSILON;

// How far each row moves when the unknowns, one by one, move by `share` of their `sizes`. Of the
// two sides the calmer counts, so that a jump beside x lends it nothing.
Reals variation(const VectorFunction& f, const Reals& x, const Reals& values, const Reals& sizes,
                double share) {
  Reals total(values.size());
  for (std::size_t j = 0; j < x.size(); ++j) {
    Reals least(values.size(), HUGE_VAL);
    for (double side : {1, -1}) {
      Reals near = x;
      near[j] += side * share * sizes[j];
      const std::optional<Reals> there = f(near);
      for (std::size_t i = 0; there && i < least.size(); ++i) {
        least[i] = std::min(least[i], std::abs((*there)[i] - values[i]));
      }
    }
    for (std::size_t i = 0; i < least.size(); ++i) total[i] += std::isinf(least[i]) ? 0 : least[i];
  }
  return total;
}

// A row may miss by the tolerance, but by no more than that share of the unknowns would change it:
// a row that is small in base units would otherwise be met anywhere. It may always miss by its
// rounding.
bool is_met(const Constraints& constraints, const Reals& x, const Reals& guess) {
  constexpr double kWidestShare = 0.1, kBelowRounding = kRounding / 1024;
  const VectorFunction& f = constraints.residuals;
  const std::optional<Reals> values = f(x);
  if (!values) return false;
  for (std::size_t i = 0; i < values->size(); ++i) {
    if (!constraints.is_inequality[i] && has_faded(f, i, x, (*values)[i])) return false;
  }
  if (constraints.violation_norm(x) == 0) return true;

  const Reals wide = scales_at(x, guess, Scale::kAtLeastGuess);
  const Reals tolerated =
      variation(f, x, *values, x, std::min(constraints.tolerance, kWidestShare));
  const Reals rounding = variation(f, x, *values, x, kRounding);
  // An unknown near zero is rounded where it meets a larger term, as in sin(x + pi).
  const Reals wide_rounding = variation(f, x, *values, wide, kRounding);
  const Reals below_rounding = variation(f, x, *values, wide, kBelowRounding);
  for (std::size_t i = 0; i < values->size(); ++i) {
    const double allowed = std::max({std::min(constraints.tolerance, tolerated[i]), rounding[i],
                                     below_rounding[i] == 0 ? wide_rounding[i] : 0});
    if (std::abs(constraints.violation(i, (*values)[i])) > allowed) return false;
  }
  return true;
}

// No search arrives at a zero exactly, and nothing short of it is close in proportion. Unknowns
// that have all but vanished are set to zero, together or singly, where no row is the worse for it.
Reals with_zeros(const Constraints& constraints, Reals x, const Reals& guess) {
  constexpr double kVanished = 1e-8;
  const auto adopt_if_no_worse = [&](const Reals& trial) {
    if (trial == x) return;
    const auto before = constraints.residuals(x), after = constraints.residuals(trial);
    if (!before || !after) return;
    for (std::size_t i = 0; i < after->size(); ++i) {
      const auto miss = [&](const Reals& at) { return std::abs(constraints.violation(i, at[i])); };
      if (miss(*after) > miss(*before)) return;
    }
    x = trial;
  };
  const Reals scales = scales_at(x, guess, Scale::kAtLeastGuess);
  Reals cleared = x;
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (std::abs(x[j]) < kVanished * scales[j]) cleared[j] = 0;
  }
  adopt_if_no_worse(cleared);
  for (std::size_t j = 0; j < x.size(); ++j) {
    Reals trial = x;
    trial[j] = cleared[j];
    adopt_if_no_worse(trial);
  }
  return x;
}

}  // namespace

bool has_faded(const VectorFunction& f, std::size_t row, Reals x, double value) {
  constexpr double kFaint = 1e-150, kRetreat = 0.2;
  constexpr int kRetreats = 40;
  if (std::abs(value) >= kFaint) return false;
  for (int retreat = 0; retreat < kRetreats; ++retreat) {
    x = moved(x, x, -kRetreat);
    const std::optional<Reals> values = f(x);
    if (!values) return false;
    if ((*values)[row] != 0) return std::abs((*values)[row]) < kFaint;
  }
  return false;
}

std::optional<Reals> as_root(const Constraints& constraints, const Reals& x, const Reals& guess) {
  if (is_met(constraints, x, guess)) return x;
  Reals cleared = with_zeros(constraints, x, guess);
  if (cleared != x && is_met(constraints, cleared, guess)) return cleared;
  return std::nullopt;
}

}  // namespace rekon
