/*
 * Builds matrices from separate values and reports their dimensions. A literal arrives as row
 * count, column count and cells; the counts are checked first, and matrix_of then fills the matrix
 * and gives it one common unit.
 */
#include "platform/functions/base/matrices.h"

#include <algorithm>

#include "platform/functions/base/guarded.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

sAnyval* literal_matrix(UfxCallContext* context, int count, sAnyval* const* arguments) {
  require_count(count, 2);
  const int rows = integer_of(arguments[0]);
  const int columns = integer_of(arguments[1]);
  if (rows < 0 || columns < 0) throw "must not be negative";
  const Values cells(arguments + 2, count - 2);
  // Widened before multiplying: 70000 x 70000 is 4.9e9, too large for an int. The exact match
  // required next is what matrix_of relies on.
  const std::size_t needed = static_cast<std::size_t>(rows) * columns;
  require_count(cells.size(), needed, needed);
  return matrix_of(context->gc, rows, columns, cells);
}

// One template serves both dimensions, with the member function to call as its parameter. A unit
// on the array is ignored.
template <int (sMatrix::*kSize)() const>
sAnyval* size_of(UfxCallContext* context, sAnyval* array) {
  return make_number(context->gc, (require<sMatrix>(value_part(array), "must be array")->*kSize)());
}

}  // namespace

sAnyval* matrix_of(IovAllocator* gc, int rows, int columns, Values cells) {
  sMatrix* matrix = make_matrix(gc, rows, columns);
  auto cell = cells.begin();
  // The cells end this loop, not `rows`, so a 3 x 0 matrix stores nothing. A count that is no
  // multiple of `columns` would run the inner loop past the last cell.
  for (int i = 0; cell != cells.end(); ++i) {
    for (int j = 0; j < columns; ++j) matrix_store_value(gc, matrix, i, j, value_part(*cell++));
  }
  // Without any unit among the cells, the bare matrix is the answer.
  if (std::ranges::none_of(cells, is<sUnitedValue>)) return matrix;
  return quantity(gc, matrix, common_unit(cells));
}

Rows matrix_rows() {
  constexpr unsigned kFlags = kPlainFunction | kFunctionIgnoresVectorize;
  static const UfxRow rows[] = {
      {mkMatrix_STRING, guarded<literal_matrix>, kFlags, "-DimsLikemkMatrix"},
      {"rows", guarded<size_of<&sMatrix::rows>>, kFlags},
      {"cols", guarded<size_of<&sMatrix::columns>>, kFlags},
  };
  return rows;
}

}  // namespace rekon
