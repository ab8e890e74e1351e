#include "platform/values/arithmetic.h"
#include "platform/values/cells.h"
#include "platform/values/float_guard.h"
#include "platform/values/machine_stack.h"
#include "platform/values/units.h"

namespace rekon {
namespace {

struct Quantity {
  sAnyval* magnitude;
  sUnit* unit;
};

Quantity take_apart(sAnyval* value) {
  auto* pair = as<sPair>(value);
  if (pair != nullptr && is<sUnit>(pair->_second)) return {pair->_first, as<sUnit>(pair->_second)};
  return {value_part(value), unit_part(value)};
}

bool has_magnitude(const sAnyval* value) {
  return is<sComplex>(value) || is<sMatrix>(value) || is<sRange>(value);
}

// Divides every number in `value`.
sAnyval* divide(IovAllocator* gc, sAnyval* value, scalar_val by) {
  check_machine_stack();
  if (auto* number = as<sComplex>(value)) return make_number(gc, ComplexDivide(number->data, by));
  if (auto* united = as<sUnitedValue>(value)) {
    return aUnitedValue::mk(gc, united->_unit, divide(gc, united->_value, by));
  }
  if (auto* range = as<sRange>(value)) {
    return aRange::mk(gc, divide(gc, range->_initial, by), divide(gc, range->_next, by),
                      divide(gc, range->_final, by));
  }
  auto* matrix = as<sMatrix>(value);
  if (matrix == nullptr) return value;
  sMatrix* quotient = make_matrix(gc, matrix->rows(), matrix->columns());
  for (int j = 0; j < matrix->columns(); ++j) {
    for (int i = 0; i < matrix->rows(); ++i) {
      const Cell cell = matrix_cell(matrix, i, j);
      matrix_store_cell(gc, quotient, i, j,
                        {divide(gc, cell.boxed, by), ComplexDivide(cell.number, by)});
    }
  }
  return quotient;
}

}  // namespace

sAnyval* DivideOutUnits(IovAllocator* gc, sAnyval* value, sAnyval* unit) try {
  const FloatGuard guard;
  auto [magnitude, dimension] = take_apart(value);
  const auto [measure, measure_dimension] = take_apart(unit);
  if (!has_magnitude(magnitude)) return magnitude;
  if (is<sError>(measure)) return measure;
  const auto* divisor = as<sComplex>(measure);
  if (divisor == nullptr) throw "must be scalar";
  if (is_bare_zero(divisor)) throw_float_fault(kFaultDivideByZero);

  // A bare zero is zero in any unit, with nothing left over.
  const bool fits_any =
      unit_is_of_zero(dimension) || (is_bare_zero(magnitude) && unit_is_dimensionless(dimension));
  if (!fits_any) dimension = unit_divide(gc, dimension, measure_dimension);
  if (divisor->data != sComplexOne->data) magnitude = divide(gc, magnitude, divisor->data);
  return unit_is_dimensionless(dimension) ? magnitude : aUnitedValue::mk(gc, dimension, magnitude);
} catch (...) {
  return error_from_exception(gc);
}

}  // namespace rekon
