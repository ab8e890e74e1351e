// Between engine values and the plain arrays of the numerical methods.
#pragma once

#include "flowpack/call.h"
#include "flowpack/numerics/arrays.h"
#include "platform/values/cells.h"

namespace rekon {

inline constexpr const char* kMustBeReal = "must be real";
inline constexpr const char* kNested = "may not be nested";
inline constexpr const char* kSizeMismatch = "array size mismatch";

// Here a number counts as a matrix of one cell. Any other value that is no matrix has no rows, and
// nor has a matrix without columns.
std::size_t row_count(const sAnyval* value);
bool has_imaginary_part(const sAnyval* value);

// Fills `to` with the real parts of a column that has that many rows. False when a cell is boxed.
[[nodiscard]] bool read_column(const sAnyval* value, int column, VectorOut to);

// The first column, and the whole, of an argument. A boxed cell fails the call.
Vector vector_from_value(const SolverCall& call, int position);
Grid matrix_from_value(const SolverCall& call, int position);

// These store into a fresh matrix, and throw the overflow fault for a number that is not finite.
void vector_to_value(VectorIn from, sMatrix* to, int column);
void point_to_value(double x, VectorIn y, sMatrix* to, int row);

sMatrix* matrix_to_value(IovAllocator* gc, VectorIn cells, std::size_t rows, std::size_t columns);

// The next two serve every call of a user's function, and are inline for that.

inline sMatrix* column_to_value(IovAllocator* gc, VectorIn from) {
  sMatrix* column = make_matrix(gc, std::ssize(from), 1);
  std::ranges::transform(from, column->data.rvp, in_range);
  return column;
}

// The usual case of read_column, with its checks. False for anything but a matrix of finite real
// numbers that has as many rows as `to`. A boxed cell reads as a NaN.
[[nodiscard]] inline bool read_plain_column(const sAnyval* value, VectorOut to) {
  const auto* matrix = as<sMatrix>(value);
  if (matrix == nullptr || matrix->data.rvp == nullptr || matrix->data.ivp != nullptr ||
      matrix->rows() != std::ssize(to) || matrix->columns() == 0) {
    return false;
  }
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (!std::isfinite(to[i] = matrix->data.rvp[i])) return false;
  }
  return true;
}

// Refuses, as a failed allocation, working arrays that are larger than any matrix may be.
void require_room(std::size_t rows, std::size_t columns);

}  // namespace rekon
