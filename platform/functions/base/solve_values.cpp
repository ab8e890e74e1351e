/*
 * Flattens nested matrices into plain reals and rebuilds them from such reals. Both walks must
 * keep one order, column by column and into a nested value where it stands: rows 1 2 and 3 4 give
 * 1, 3, 2, 4.
 */
#include "platform/functions/base/solve_values.h"

#include "platform/values/cells.h"
#include "platform/values/machine_stack.h"

namespace rekon {

sAnyval* list_element(sAnyval* list, long index) {
  for (sAnyval* element : elements(list_cells(list))) {
    // A negative index never gets to 0, so it ends in the throw below.
    if (index-- == 0) return element;
  }
  throw "index out of bounds";
}

void append_reals(sAnyval* value, std::vector<double>& reals) {
  check_machine_stack();
  const auto* matrix = as<sMatrix>(value_part(value));
  if (matrix == nullptr) return reals.push_back(real_of(value));
  if (reals.size() > kMaxMatrixCells) throw_gc_alloc_failure();  // Nesting can multiply sizes.
  for (int j = 0; j < matrix->columns(); ++j) {
    for (int i = 0; i < matrix->rows(); ++i) {
      const Cell cell = matrix_cell(matrix, i, j);
      sComplex number{{}, cell.number};
      append_reals(cell.boxed != nullptr ? cell.boxed : &number, reals);
    }
  }
}

// `next` is shared by the whole recursion and moves on by one per number, so it must have as many
// left as `append_reals` takes from `model`.
sAnyval* with_reals(IovAllocator* gc, sAnyval* model, const double*& next) {
  check_machine_stack();
  sUnit* unit = definite(unit_part(model));
  const auto* shape = as<sMatrix>(value_part(model));
  if (shape == nullptr) return with_unit(gc, make_number(gc, *next++), unit);
  sMatrix* matrix = make_matrix(gc, shape->rows(), shape->columns());
  for (int j = 0; j < shape->columns(); ++j) {
    for (int i = 0; i < shape->rows(); ++i) {
      if (sAnyval* boxed = matrix_cell(shape, i, j).boxed) {
        matrix_store_value(gc, matrix, i, j, with_reals(gc, boxed, next));
      } else {
        matrix_store_real(gc, matrix, i, j, *next++);
      }
    }
  }
  return with_unit(gc, matrix, unit);
}

}  // namespace rekon
