// Applying a function to matrices, element by element.
#include <algorithm>
#include <string_view>

#include "platform/values/cells.h"
#include "runtime/execute.h"
#include "runtime/value_parts.h"

namespace rekon {
namespace {

// An argument that is taken a cell at a time.
struct Spread {
  std::size_t position;
  const sMatrix* matrix;
  sUnit* unit;
  sComplex scratch;

  // A number is made in `scratch` if the callee only `borrows` it.
  sAnyval* At(IovAllocator* gc, int i, int j, bool borrows) {
    const Cell cell = matrix_cell(matrix, i, j);
    if (cell.boxed != nullptr) {
      return with_unit(gc, value_part(cell.boxed), unit_multiply(gc, unit_part(cell.boxed), unit));
    }
    scratch.data = cell.number;
    return with_unit(gc, borrows ? &scratch : make_number(gc, cell.number), unit);
  }
};

// The unit that `result` asks of the whole matrix. A bare zero asks nothing, nor does a text or a
// function.
sUnit* UnitAskedBy(sAnyval* result) {
  if (UnitedValueValue(result) != result) return UnitedValueUnit(result);
  const auto* number = as<sComplex>(result);
  const bool measures = number != nullptr ? number->data != scalar_val{} : is<sMatrix>(result);
  return measures ? sUnitZero : sIndeterminateUnitZero;
}

}  // namespace

sAnyval* Execute::ApplyVectorized(sAnyval* f, Arguments arguments) {
  const auto* function = as<sFunction>(f);
  const bool borrows = function != nullptr && (function->data._flags & kFunctionBorrows) != 0;
  const char* mask_text = function != nullptr ? function->data._ignore_vectorize : nullptr;
  const std::string_view mask = mask_text != nullptr ? mask_text : "";

  ValueStack::Scope scope;
  std::span<Spread> spreads = scope.TakeArray<Spread>(arguments.size());
  std::size_t count = 0;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const auto* matrix = as<sMatrix>(UnitedValueValue(arguments[k]));
    if (matrix == nullptr || (k < mask.size() && mask[k] == '1')) continue;
    spreads[count++] = {k, matrix, UnitedValueUnit(arguments[k]), {}};
    if (!std::ranges::equal(matrix->data.dims, spreads[0].matrix->data.dims)) {
      ThrowError("array size mismatch");
    }
  }
  if (count == 0) return ApplyByKind(f, arguments);
  spreads = spreads.first(count);

  collector_->CollectIfNeeded();
  sMatrix* results = make_matrix(gc(), spreads[0].matrix->rows(), spreads[0].matrix->columns());
  sUnit* unit = sIndeterminateUnitZero;
  const auto cells = scope.TakeArray<sAnyval*>(arguments.size());
  std::ranges::copy(arguments, cells.begin());
  for (int i = 0; i < results->rows(); ++i) {
    for (int j = 0; j < results->columns(); ++j) {
      if (--until_poll_ < 0) {
        if (sError* interruption = Poll()) return interruption;
      }
      for (Spread& spread : spreads) cells[spread.position] = spread.At(gc(), i, j, borrows);
      sAnyval* result = ApplyByKind(f, cells);
      if (is<sError>(result)) return result;
      unit = unit_fit(unit, UnitAskedBy(result));
      if (unit == nullptr) ThrowError("incompatible units");
      matrix_store_value(gc(), results, i, j, UnitedValueValue(result));
    }
  }
  return with_unit(gc(), results, unit_is_dimensionless(unit) ? sUnitZero : unit);
}

}  // namespace rekon
