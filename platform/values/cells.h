// The cells of a matrix, with rows and columns counted from 0. Nothing here checks an index.
//
// A cell holds a number or, boxed, any other value. The real part of a boxed cell is a NaN whose
// high word is all ones; the value itself lies at the same index of `_boxes`, because the collector
// does not look into number arrays. Only this file knows that.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/values/constructors.h"

namespace rekon {

inline constexpr std::size_t kMaxMatrixCells = std::size_t{1} << 27;

// A matrix of zeros that has a real array, with its columns packed. A negative size or more than
// kMaxMatrixCells cells is refused like any other allocation.
sMatrix* make_matrix(IovAllocator* gc, std::int64_t rows, std::int64_t columns);

// An unshared, packed copy of `matrix`, cut or padded with zeros to the given size.
sMatrix* matrix_copy(IovAllocator* gc, const sMatrix* matrix, std::int64_t rows,
                     std::int64_t columns);
inline sMatrix* matrix_copy(IovAllocator* gc, const sMatrix* matrix) {
  return matrix_copy(gc, matrix, matrix->rows(), matrix->columns());
}

// Pads an unshared matrix with zeros, in place, until it has at least this size. Its room grows
// geometrically, so its columns may no longer be packed. A refusal leaves it as it was.
void matrix_grow(IovAllocator* gc, sMatrix* matrix, std::int64_t rows, std::int64_t columns);

inline void matrix_set_flag(sMatrix* matrix, int bits, bool on) {
  matrix->_flags = on ? matrix->_flags | bits : matrix->_flags & ~bits;
}
inline void matrix_set_exclusive(sMatrix* matrix, bool exclusive) {
  matrix_set_flag(matrix, kMatrixShared, !exclusive);
}
inline void matrix_add_share(sMatrix* matrix) {
  ++matrix->_copy_on_write_info;
  matrix->_flags |= kMatrixShared;
}
inline bool matrix_is_shared(const sMatrix* matrix) {
  return (matrix->_flags & kMatrixShared) != 0 || matrix->_copy_on_write_info != 0;
}

// Adds a sharer to `value` if it is a matrix, with or without a unit.
inline void mark_shared(sAnyval* value) {
  if (auto* united = as<sUnitedValue>(value)) value = united->_value;
  if (auto* matrix = as<sMatrix>(value)) matrix_add_share(matrix);
}

inline std::size_t cell_index(int leading, int i, int j) {
  return static_cast<std::size_t>(j) * leading + i;
}

inline const double* matrix_element_address(const double* array, int leading, int i, int j) {
  static constexpr double kAbsent = 0;
  return array != nullptr ? array + cell_index(leading, i, j) : &kAbsent;
}
inline const double* matrix_re_at(const sMatrix* matrix, int i, int j) {
  return matrix_element_address(matrix->data.rvp, matrix->_anr, i, j);
}
inline const double* matrix_im_at(const sMatrix* matrix, int i, int j) {
  return matrix_element_address(matrix->data.ivp, matrix->_anr, i, j);
}

inline constexpr std::uint64_t kBoxMark = 0xFFFFFFFF00000000;

// Whether a cell with this real part is boxed.
inline bool is_box_mark(double real) { return std::bit_cast<std::uint64_t>(real) >= kBoxMark; }

struct Cell {
  sAnyval* boxed;     // Null for a number.
  scalar_val number;  // 0 for a boxed value.
};

inline Cell matrix_cell(const sMatrix* matrix, int i, int j) {
  const double real = *matrix_re_at(matrix, i, j);
  if (is_box_mark(real)) return {matrix->_boxes[cell_index(matrix->_anr, i, j)], {0, 0}};
  return {nullptr, {real, *matrix_im_at(matrix, i, j)}};
}

// The boxed value as it is, or a new number.
inline sAnyval* matrix_value(IovAllocator* gc, const sMatrix* matrix, int i, int j) {
  const Cell cell = matrix_cell(matrix, i, j);
  return cell.boxed != nullptr ? cell.boxed : make_number(gc, cell.number);
}

// Does nothing when the array is absent.
inline void matrix_store_element(double* array, int leading, int i, int j, double x) {
  if (array != nullptr) array[cell_index(leading, i, j)] = x;
}

// Makes an absent array, unless `x` is the 0 that it reads as anyway.
inline void matrix_store_element_lazy(IovAllocator* gc, double*& array, std::size_t allocSize,
                                      int leading, int i, int j, double x) {
  if (array == nullptr && x != 0) array = aMatrix::mkDbl(gc, allocSize / sizeof(double));
  matrix_store_element(array, leading, i, j, x);
}

// Leaves the imaginary part as it is.
inline void matrix_store_real(IovAllocator* gc, sMatrix* matrix, int i, int j, double x) {
  matrix_store_element_lazy(gc, matrix->data.rvp, matrix->data.allocSize, matrix->_anr, i, j, x);
  if (matrix->_boxes != nullptr) matrix->_boxes[cell_index(matrix->_anr, i, j)] = nullptr;
}

inline void matrix_store_complex(IovAllocator* gc, sMatrix* matrix, int i, int j, scalar_val z) {
  matrix_store_element_lazy(gc, matrix->data.ivp, matrix->data.allocSize, matrix->_anr, i, j, z.ip);
  matrix_store_real(gc, matrix, i, j, z.rp);
}

// Boxes `value`, marks it shared and sets kMatrixBoxed.
void matrix_store_boxed(IovAllocator* gc, sMatrix* matrix, int i, int j, sAnyval* value);

inline void matrix_store_cell(IovAllocator* gc, sMatrix* matrix, int i, int j, const Cell& cell) {
  if (cell.boxed != nullptr) return matrix_store_boxed(gc, matrix, i, j, cell.boxed);
  matrix_store_complex(gc, matrix, i, j, cell.number);
}

// Stores a number as its parts and anything else boxed.
inline void matrix_store_value(IovAllocator* gc, sMatrix* matrix, int i, int j, sAnyval* value) {
  if (auto* number = as<sComplex>(value))
    return matrix_store_complex(gc, matrix, i, j, number->data);
  matrix_store_boxed(gc, matrix, i, j, value);
}

}  // namespace rekon
