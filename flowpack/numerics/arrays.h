// The plain arrays that the numerical methods work on.
//
// Nothing in this folder knows about engine values. A method that cannot go on throws a text or a
// floating-point fault, and whatever a callable throws passes through it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/values/failure.h"

namespace rekon {

using Vector = std::vector<double>;
using VectorIn = std::span<const double>;
using VectorOut = std::span<double>;

// Called now and then during long work; it throws to stop that work.
using Poll = std::function<void()>;

// A dense matrix, stored column by column as the engine's are, and zero when made.
class Grid {
 public:
  Grid(std::size_t rows, std::size_t columns) : rows_(rows), cells_(rows * columns) {}

  std::size_t rows() const { return rows_; }
  double& operator()(std::size_t i, std::size_t j) { return cells_[j * rows_ + i]; }
  double operator()(std::size_t i, std::size_t j) const { return cells_[j * rows_ + i]; }
  VectorOut column(std::size_t j) { return cells().subspan(j * rows_, rows_); }
  VectorOut cells() { return cells_; }
  VectorIn cells() const { return cells_; }

 private:
  std::size_t rows_;
  Vector cells_;
};

// Inputs are finite and no method divides by zero, so an infinity or a NaN goes back to an
// overflow. Every quantity that steers a method, or that leaves it, passes through here.
inline double in_range(double x) {
  if (!std::isfinite(x)) throw_float_fault(kFaultOverflow);
  return x;
}

inline double largest_magnitude(VectorIn v) {
  double largest = 0;
  for (double x : v) largest = std::max(largest, std::abs(in_range(x)));
  return largest;
}

// to = from + factor * direction. `to` may be `from`.
inline void add_scaled(VectorOut to, VectorIn from, double factor, VectorIn direction) {
  for (std::size_t i = 0; i < to.size(); ++i) to[i] = from[i] + factor * direction[i];
}

}  // namespace rekon
