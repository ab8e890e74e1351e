// How many turns a loop over a range takes.
#pragma once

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

// Steps that stand still or lead away from `final` make no turn. A billion steps throw
// kRangeTooLong.
inline int RangeCount(double start, double final, double step) {
  constexpr double kMostSteps = 1e9;
  if (step == 0 || (step > 0 ? final < start : final > start)) return 0;
  const double steps = (final - start + kEndTolerance * step) / step;
  if (!(steps < kMostSteps)) throw kRangeTooLong;
  return static_cast<int>(steps + 1);
}

}  // namespace rekon
