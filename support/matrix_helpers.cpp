#include "support/matrix_helpers.h"

#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

constexpr std::int64_t kMaxCellsInExpression = 10000;

// A new matrix of the given size, from cell (top, left) on.
sMatrix* block_of(IovAllocator* alloc, const sMatrix* matrix, int top, int left, int rows,
                  int columns) {
  sMatrix* block = make_matrix(alloc, rows, columns);
  block->_flags |= matrix->_flags & kMatrixBoxed;
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < rows; ++i) {
      matrix_store_cell(alloc, block, i, j, matrix_cell(matrix, top + i, left + j));
    }
  }
  return block;
}

}  // namespace

sAnyval* matrix_select(sMatrix* matrix, IovAllocator* alloc, int i, int j, bool all_rows,
                       bool all_columns) {
  const bool row_fits = i < matrix->rows() && (all_rows || i >= 0);
  const bool column_fits = j < matrix->columns() && (all_columns || j >= 0);
  if (!row_fits || !column_fits) return MakeError(alloc, "index out of bounds", 0, 2);
  if (all_rows && all_columns) {
    matrix_add_share(matrix);
    return matrix;
  }
  if (all_rows) return block_of(alloc, matrix, 0, j, matrix->rows(), 1);
  if (all_columns) return block_of(alloc, matrix, i, 0, 1, matrix->columns());
  return matrix_value(alloc, matrix, i, j);
}

sAnyval* matrix_to_expr(IovAllocator* alloc, sAnyval* value, bool column_order) {
  const auto* matrix = as<sMatrix>(value);
  if (matrix == nullptr) return value;
  check_machine_stack();
  const int rows = matrix->rows();
  const int columns = matrix->columns();
  ChainBuilder form(alloc);
  form.append(mkMatrix_sUnIdent)
      .append(make_number(alloc, rows))
      .append(make_number(alloc, columns));
  if (std::int64_t{rows} * columns > kMaxCellsInExpression) {
    return form.append(MakeError(alloc, "matrix too big")).list();
  }
  for (int k = 0; k < rows * columns; ++k) {
    sAnyval* cell = column_order ? matrix_value(alloc, matrix, k % rows, k / rows)
                                 : matrix_value(alloc, matrix, k / columns, k % columns);
    form.append(matrix_to_expr(alloc, cell, column_order));
  }
  return form.list();
}

sAnyval* factor_matrix_unit(IovAllocator* alloc, sAnyval* value) {
  const auto* matrix = as<sMatrix>(value);
  if (matrix == nullptr || matrix->rows() == 0 || matrix->columns() == 0) return value;
  const auto* first = as<sUnitedValue>(matrix_cell(matrix, 0, 0).boxed);
  if (first == nullptr) return value;
  check_machine_stack();
  sMatrix* plain = make_matrix(alloc, matrix->rows(), matrix->columns());
  for (int j = 0; j < matrix->columns(); ++j) {
    for (int i = 0; i < matrix->rows(); ++i) {
      auto* cell = as<sUnitedValue>(factor_matrix_unit(alloc, matrix_cell(matrix, i, j).boxed));
      if (cell == nullptr || !values_equal(cell->_unit, first->_unit)) return value;
      matrix_store_value(alloc, plain, i, j, cell->_value);
    }
  }
  return aUnitedValue::mk(alloc, first->_unit, plain);
}

}  // namespace rekon
