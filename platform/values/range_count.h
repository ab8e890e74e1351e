// How many turns a loop over a range takes.
#pragma once

namespace rekon {

// Whether steps from `start` never get to `final`, because they stand still or lead away from it.
inline bool range_leads_nowhere(double start, double final, double step) {
  return step == 0 || (step > 0 ? final < start : final > start);
}

// An end point that is missed by rounding still counts. False, with `count` untouched, for a range
// that leads nowhere or needs a billion steps.
inline bool RangeCount(double start, double final, double step, int* count) {
  constexpr double kEndTolerance = 1e-5;  // In steps.
  constexpr double kMostSteps = 1e9;
  if (range_leads_nowhere(start, final, step)) return false;
  const double steps = (final - start + kEndTolerance * step) / step;
  if (!(steps < kMostSteps)) return false;
  *count = static_cast<int>(steps + 1);
  return true;
}

}  // namespace rekon
