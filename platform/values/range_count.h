// How many turns a loop over a range takes.
#pragma once

#include <cmath>

namespace rekon {

inline constexpr char kRangeTooLong[] = "range too long";

// What a loop that must have a value answers when it has no turn.
inline constexpr char kEmptyIterator[] = "empty iterator";

// An end point that is missed by no more than this part of a step still counts.
inline constexpr double kEndTolerance = 1e-5;

// The elements of a range: `first`, then each the one before plus `step`.
struct RangeSteps {
  double first;
  double step;
  int count;
};

// (final - first) / (next - first). Where the bounds have opposite signs, either difference may
// pass the largest double. Those of the halves cannot, and halving is exact for bounds that large.
inline double StepsTo(double first, double next, double final) {
  const double span = final - first;
  const double step = next - first;
  if (std::isfinite(span) && std::isfinite(step)) return span / step;
  return (final / 2 - first / 2) / (next / 2 - first / 2);
}

// Steps that stand still or lead away from `final` make no turn. A billion steps throw
// kRangeTooLong.
inline RangeSteps CountRange(double first, double next, double final) {
  constexpr double kMostSteps = 1e9;
  const double step = next - first;
  if (step == 0 || (step > 0 ? final < first : final > first)) return {first, step, 0};
  const double span = final - first + kEndTolerance * step;
  const double steps =
      std::isfinite(span) ? span / step : StepsTo(first, next, final) + kEndTolerance;
  if (!(steps < kMostSteps)) throw kRangeTooLong;
  return {first, step, static_cast<int>(steps + 1)};
}

}  // namespace rekon
