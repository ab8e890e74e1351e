#include "support/matrix_helpers.h"

#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

constexpr std::int64_t kMaxCellsInExpression = 10000;

}  // namespace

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
