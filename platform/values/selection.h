// Taking a cell, a row or a column out of a matrix. Rows and columns count from 0.
#pragma once

#include "platform/values/cells.h"

namespace rekon {

// A new matrix of the given size, from cell (top, left) on.
inline sMatrix* matrix_block(IovAllocator* alloc, const sMatrix* matrix, int top, int left,
                             int rows, int columns) {
  sMatrix* block = make_matrix(alloc, rows, columns);
  block->_flags |= matrix->_flags & kMatrixBoxed;
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < rows; ++i) {
      matrix_store_cell(alloc, block, i, j, matrix_cell(matrix, top + i, left + j));
    }
  }
  return block;
}

// Cell (i, j); or with `all_columns` row i, with `all_rows` column j, with both the matrix itself.
// An index outside the matrix gives an error value.
inline sAnyval* matrix_select(sMatrix* matrix, IovAllocator* alloc, int i, int j, bool all_rows,
                              bool all_columns) {
  const bool row_fits = i < matrix->rows() && (all_rows || i >= 0);
  const bool column_fits = j < matrix->columns() && (all_columns || j >= 0);
  if (!row_fits || !column_fits) return aError::mk(alloc, "index out of bounds", 0, 2);
  if (all_rows && all_columns) {
    matrix_add_share(matrix);
    return matrix;
  }
  if (all_rows) return matrix_block(alloc, matrix, 0, j, matrix->rows(), 1);
  if (all_columns) return matrix_block(alloc, matrix, i, 0, 1, matrix->columns());
  return matrix_value(alloc, matrix, i, j);
}

}  // namespace rekon
