/*
 * Makes, copies and grows matrices whose cells lie in parallel arrays for real parts, imaginary
 * parts and boxed values, the last two being optional. The arrays run column by column with _anr
 * as the stride, which may exceed the number of rows, so an index must be computed from _anr.
 * Growth copies into a roomier matrix and moves its arrays into the old record: pointers to the
 * record stay good, but pointers to its cells may go stale.
 */
#include "platform/values/cells.h"

#include <algorithm>

namespace rekon {
namespace {

constexpr auto kMaxCells = static_cast<std::int64_t>(kMaxMatrixCells);

// So few numbers lie right behind their record: scanning them costs less than a second allocation.
constexpr std::size_t kMaxInlineCells = 8;

bool fits(std::int64_t rows, std::int64_t columns) {
  // Each dimension is bounded before the product is formed, and on its own as well, so a huge row
  // count fails even with zero columns.
  return rows >= 0 && columns >= 0 && rows <= kMaxCells && columns <= kMaxCells &&
         rows * columns <= kMaxCells;
}

std::size_t capacity(const sMatrix* matrix) { return matrix->data.allocSize / sizeof(double); }

// The room for a dimension that must reach `needed`: what there is, or else at least twice that.
std::int64_t room_for(std::int64_t needed, std::int64_t room) {
  // With room for 4, a need of 5 gives 8 and a need of 10 gives 10. Doubling keeps repeated growth
  // by one from copying every time.
  return needed <= room ? room : std::max(needed, 2 * room);
}

}  // namespace

sMatrix* make_matrix(IovAllocator* gc, std::int64_t rows, std::int64_t columns) {
  if (!fits(rows, columns)) throw_gc_alloc_failure();
  const auto cells = static_cast<std::size_t>(rows * columns);
  const std::size_t size = cells * sizeof(double);
  const int dims[] = {static_cast<int>(rows), static_cast<int>(columns)};
  // A 2 by 3 matrix keeps its 48 bytes behind the record, while a 3 by 3 one, with 9 cells, gets a
  // separate array.
  if (cells == 0 || cells > kMaxInlineCells) {
    return aMatrix::mk(gc, dims[0], dims[1], aMatrix::mkDbl(gc, cells), nullptr, size);
  }
  auto* matrix = new (gc_allocate(gc, sizeof(sMatrix) + size)) sMatrix{};
  matrix->_anr = dims[0];
  matrix->data = {static_cast<std::uint32_t>(size),
                  0,
                  reinterpret_cast<double*>(matrix + 1),
                  nullptr,
                  {dims[0], dims[1]}};
  return matrix;
}

sMatrix* matrix_copy(IovAllocator* gc, const sMatrix* matrix, std::int64_t rows,
                     std::int64_t columns) {
  sMatrix* copy = make_matrix(gc, rows, columns);
  // The optional arrays must match the capacity of the copy, not of the source, because one index
  // serves all three.
  if (matrix->data.ivp != nullptr) copy->data.ivp = aMatrix::mkDbl(gc, capacity(copy));
  if (matrix->_boxes != nullptr) copy->_boxes = gc_array<sAnyval*>(gc, capacity(copy));
  copy->_flags = matrix->_flags & ~kMatrixShared;

  const int kept_rows = std::min(matrix->rows(), copy->rows());
  const int kept_columns = kept_rows == 0 ? 0 : std::min(matrix->columns(), copy->columns());
  const auto copy_array = [&](const auto* from, auto* to) {
    if (from == nullptr) return;
    // Columns are copied one at a time because the strides can differ: with strides 4 and 8, the
    // second column starts at 4 in the source and at 8 in the copy.
    for (int j = 0; j < kept_columns; ++j) {
      std::copy_n(from + cell_index(matrix->_anr, 0, j), kept_rows,
                  to + cell_index(copy->_anr, 0, j));
    }
  };
  copy_array(matrix->data.rvp, copy->data.rvp);
  copy_array(matrix->data.ivp, copy->data.ivp);
  copy_array(matrix->_boxes, copy->_boxes);  // Boxed values are already marked shared.
  return copy;
}

// Spare room always holds zeros, since nothing is stored outside a matrix and none shrinks.
void matrix_grow(IovAllocator* gc, sMatrix* matrix, std::int64_t rows, std::int64_t columns) {
  rows = std::max<std::int64_t>(rows, matrix->rows());
  columns = std::max<std::int64_t>(columns, matrix->columns());
  if (!fits(rows, columns)) throw_gc_alloc_failure();

  const std::int64_t row_room = matrix->_anr;
  // A matrix with no row room has no column room either; the test also avoids dividing by zero.
  const std::int64_t column_room = row_room == 0 ? 0 : capacity(matrix) / row_room;
  if (rows > row_room || columns > column_room) {
    std::int64_t new_rows = room_for(rows, row_room);
    std::int64_t new_columns = room_for(columns, column_room);
    if (!fits(new_rows, new_columns)) {
      // Near the limit, whatever room is left goes to the dimension that is growing.
      new_rows = rows > row_room ? kMaxCells / std::max<std::int64_t>(columns, 1) : rows;
      new_columns = kMaxCells / std::max<std::int64_t>(new_rows, 1);
    }
    const sMatrix* roomy = matrix_copy(gc, matrix, new_rows, new_columns);
    matrix->_anr = roomy->_anr;
    matrix->data = roomy->data;
    matrix->_boxes = roomy->_boxes;
  }
  // The dimensions are set last, since matrix_copy still needs the old ones and the data taken
  // from roomy carries the size of the room.
  matrix->data.dims[0] = static_cast<int>(rows);
  matrix->data.dims[1] = static_cast<int>(columns);
}

void matrix_store_boxed(IovAllocator* gc, sMatrix* matrix, int i, int j, sAnyval* value) {
  if (matrix->_boxes == nullptr) matrix->_boxes = gc_array<sAnyval*>(gc, capacity(matrix));
  // The mark in the real part shows that the cell's value is in _boxes, so the two must be written
  // together.
  matrix_store_complex(gc, matrix, i, j, {std::bit_cast<double>(kBoxMark), 0});
  matrix->_boxes[cell_index(matrix->_anr, i, j)] = value;
  matrix->_flags |= kMatrixBoxed;
  mark_shared(value);
}

}  // namespace rekon
