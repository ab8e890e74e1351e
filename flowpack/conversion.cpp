/*
 * Copies numbers and matrices of the engine into Vector and Grid on the way in, and results into
 * fresh matrices on the way out. Inward copies go through read_column, which keeps the real parts
 * and reports a boxed cell; outward ones go through store. Both pass each number through in_range,
 * so an infinity or a NaN raises the overflow fault instead of travelling on.
 */
#include "flowpack/conversion.h"

#include "platform/values/cells.h"

namespace rekon {

std::size_t row_count(const sAnyval* value) {
  if (const auto* matrix = as<sMatrix>(value)) return matrix->columns() > 0 ? matrix->rows() : 0;
  return is<sComplex>(value) ? 1 : 0;
}

bool has_imaginary_part(const sAnyval* value) {
  if (const auto* number = as<sComplex>(value)) return number->data.ip != 0;
  const auto* matrix = as<sMatrix>(value);
  if (matrix == nullptr || matrix->data.ivp == nullptr) return false;
  for (int j = 0; j < matrix->columns(); ++j) {
    for (int i = 0; i < matrix->rows(); ++i) {
      if (matrix_cell(matrix, i, j).number.ip != 0) return true;
    }
  }
  return false;
}

bool read_column(const sAnyval* value, int column, VectorOut to) {
  const auto* matrix = as<sMatrix>(value);
  for (int i = 0; i < std::ssize(to); ++i) {
    // For a value that is neither number nor matrix, row_count gives an empty `to`, so the loop
    // does not run and the null from as<sComplex> is not touched.
    const double x = matrix ? *matrix_re_at(matrix, i, column) : as<sComplex>(value)->data.rp;
    // This has to come before in_range: a box mark is a NaN, and would raise an overflow instead
    // of the false that callers turn into kNested.
    if (is_box_mark(x)) return false;
    to[i] = in_range(x);
  }
  return true;
}

Vector vector_from_value(const SolverCall& call, int position) {
  Vector vector(row_count(call[position]));
  if (!read_column(call[position], 0, vector)) call.fail(kNested, position);
  return vector;
}

Grid matrix_from_value(const SolverCall& call, int position) {
  const sMatrix* matrix = call.matrix(position);
  Grid grid(matrix->rows(), matrix->columns());
  for (int j = 0; j < matrix->columns(); ++j) {
    if (!read_column(matrix, j, grid.column(j))) call.fail(kNested, position);
  }
  return grid;
}

static void store(sMatrix* matrix, int i, int j, double x) {
  matrix_store_element(matrix->data.rvp, matrix->_anr, i, j, in_range(x));
}

void vector_to_value(VectorIn from, sMatrix* to, int column) {
  for (int i = 0; i < std::ssize(from); ++i) store(to, i, column, from[i]);
}

void point_to_value(double x, VectorIn y, sMatrix* to, int row) {
  store(to, row, 0, x);
  for (int j = 0; j < std::ssize(y); ++j) store(to, row, j + 1, y[j]);
}

sMatrix* matrix_to_value(IovAllocator* gc, VectorIn cells, std::size_t rows, std::size_t columns) {
  sMatrix* matrix = make_matrix(gc, rows, columns);
  for (int j = 0; j < matrix->columns(); ++j) {
    // The cells lie column by column: with 3 rows, column 2 starts at cell 6.
    vector_to_value(cells.subspan(j * rows, rows), matrix, j);
  }
  return matrix;
}

void require_room(std::size_t rows, std::size_t columns) {
  if (rows * columns > kMaxMatrixCells) throw_gc_alloc_failure();
}

}  // namespace rekon
