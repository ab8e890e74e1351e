// Reading and assigning the elements and columns of an array. Indices count from the origin that
// the running code has set, so none of these functions is pure.
#include <algorithm>
#include <cmath>

#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/functions/base/unit_functions.h"
#include "platform/values/names.h"
#include "platform/values/numbers.h"
#include "platform/values/selection.h"

namespace rekon {
namespace {

// The row or column, counted from 0, that `index` names.
inline int place_of(sAnyval* index) {
  if (!is<sComplex>(index)) [[unlikely]] {
    index = require<sComplex>(dimensionless(index), "invalid array index");
  }
  const scalar_val number = static_cast<sComplex*>(index)->data;
  const double offset = number.rp - array_origin();
  if (number.ip == 0 && offset > -0.5 && offset < static_cast<double>(kMaxMatrixCells)) {
    const int place = static_cast<int>(offset + 0.5);
    if (std::fabs(offset - place) <= kNumberTolerance) return place;
  }
  throw "index out of bounds";
}

void require_vector(const sAnyval* array) {
  const auto* matrix = as<sMatrix>(array);
  if (matrix != nullptr && matrix->columns() > 1) throw "must be vector";
}

// A null `column` is the only one.
sAnyval* aref2(UfxCallContext* context, sAnyval* array, sAnyval* row, sAnyval* column) {
  auto* matrix = require<sMatrix>(value_part(array), "must be array");
  const bool all_rows = is_named(row, dotdot_STRING);
  const bool all_columns = is_named(column, dotdot_STRING);
  const int i = all_rows ? 0 : place_of(row);
  const int j = all_columns || column == nullptr ? 0 : place_of(column);
  sAnyval* selected = unless_error(matrix_select(matrix, context->gc, i, j, all_rows, all_columns));
  return quantity(context->gc, selected, unit_part(array));
}

sAnyval* aref1(UfxCallContext* context, sAnyval* array, sAnyval* row) {
  require_vector(value_part(array));
  return aref2(context, array, row, nullptr);
}

sAnyval* colref(UfxCallContext* context, sAnyval* array, sAnyval* column) {
  return aref2(context, array, dotdot_sUnIdent, column);
}

// What a store needs the matrix to have, beside its real array.
struct Needs {
  bool imaginary;
  bool boxes;
};

// The matrix to store into, padded to at least this size: `array` itself if it is the caller's own
// and the store can no longer fail half-way, else a new one.
inline sMatrix* writable(IovAllocator* gc, sAnyval* array, int rows, int columns, Needs needs) {
  auto* matrix = as<sMatrix>(array);
  if (matrix == nullptr) return make_matrix(gc, rows, columns);
  const bool lacks_array = matrix->data.rvp == nullptr ||
                           (needs.imaginary && matrix->data.ivp == nullptr) ||
                           (needs.boxes && matrix->_boxes == nullptr);
  if (matrix_is_shared(matrix) || lacks_array) {
    return matrix_copy(gc, matrix, std::max(rows, matrix->rows()),
                       std::max(columns, matrix->columns()));
  }
  if (rows > matrix->rows() || columns > matrix->columns()) matrix_grow(gc, matrix, rows, columns);
  return matrix;
}

// Runs `store` on the bare value and array, and gives its result the unit that they agree on.
template <class Store>
sAnyval* store_with_units(IovAllocator* gc, sAnyval* value, sAnyval* array, Store store) {
  sUnit* unit = unit_after_store(summand_unit(value), unit_part(array), value_part(array));
  return quantity(gc, store(value_part(value), value_part(array)), unit);
}

inline sAnyval* set_cell(IovAllocator* gc, sAnyval* value, sAnyval* array, int i, int j) {
  if (const auto* number = as<sComplex>(value); number && !is<sUnitedValue>(array)) [[likely]] {
    sMatrix* matrix = writable(gc, array, i + 1, j + 1, {number->data.ip != 0, false});
    matrix_store_complex(gc, matrix, i, j, number->data);
    return matrix;
  }
  return store_with_units(gc, value, array, [=](sAnyval* value, sAnyval* array) -> sAnyval* {
    if (is<sComplex>(value)) return set_cell(gc, value, array, i, j);
    mark_shared(value);  // First, so that an array stored into itself is copied.
    sMatrix* matrix = writable(gc, array, i + 1, j + 1, {false, true});
    matrix_store_boxed(gc, matrix, i, j, value);
    return matrix;
  });
}

sAnyval* set_aref1(UfxCallContext* context, sAnyval* value, sAnyval* array, sAnyval* row) {
  require_vector(value_part(array));
  return set_cell(context->gc, value, array, place_of(row), 0);
}

sAnyval* set_aref2(UfxCallContext* context, sAnyval* value, sAnyval* array, sAnyval* row,
                   sAnyval* column) {
  return set_cell(context->gc, value, array, place_of(row), place_of(column));
}

// A vector that is shorter than the column is padded with zeros, like the array.
sAnyval* set_colref(UfxCallContext* context, sAnyval* value, sAnyval* array, sAnyval* column) {
  IovAllocator* gc = context->gc;
  const int j = place_of(column);
  return store_with_units(gc, value, array, [=](sAnyval* value, sAnyval* array) {
    const auto* vector = require<sMatrix>(value, "must be vector");
    if (vector->columns() != 1) throw "must be vector";
    sMatrix* matrix = writable(gc, array, vector->rows(), j + 1,
                               {vector->data.ivp != nullptr, vector->_boxes != nullptr});
    for (int i = 0; i < matrix->rows(); ++i) {
      matrix_store_cell(gc, matrix, i, j, i < vector->rows() ? matrix_cell(vector, i, 0) : Cell{});
    }
    return matrix;
  });
}

}  // namespace

Rows subscript_rows() {
  constexpr unsigned kSetter = kFunctionBorrows | kFunctionIgnoresVectorize;
  constexpr const char* kRead1 = "(%lambda (m i) (-sequence ((-VDimless i) m)))";
  constexpr const char* kRead2 = "(%lambda (m i j) (-sequence ((-VDimless i j) m)))";
  constexpr const char* kStore1 =
      "unit_uv_to_unit(%lambda (v m i) (-sequence ((-VDimless (-ExtractUnit i))"
      " (-SetArefDims (-ExtractUnit v) (-ExtractUnit m) (-ValueOf m)))))";
  constexpr const char* kStore2 =
      "unit_uv_to_unit(%lambda (v m i j) (-sequence ((-VDimless (-ExtractUnit i) (-ExtractUnit j))"
      " (-SetArefDims (-ExtractUnit v) (-ExtractUnit m) (-ValueOf m)))))";
  static const UfxRow rows[] = {
      {"-aref1", guarded<aref1>, kFunctionBorrows, kRead1, "10"},
      {"-aref2", guarded<aref2>, kFunctionBorrows, kRead2, "100"},
      {colref_STRING, guarded<colref>, kFunctionBorrows, kRead1, "10"},
      {"-set_aref1", guarded<set_aref1>, kSetter, kStore1},
      {"-set_aref2", guarded<set_aref2>, kSetter, kStore2},
      {"-set_colref", guarded<set_colref>, kSetter, kStore1},
  };
  return rows;
}

}  // namespace rekon
