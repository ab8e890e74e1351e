/*
 * Divides a value by a quantity such as 2 m. Both operands are split into magnitude and unit, the
 * units are divided, and whatever unit does not cancel is put back on the result. Divider handles
 * the numbers, recursing through ranges, values with units and nested matrices. Thrown texts,
 * faults and refused allocations come back as error values.
 */
#include <unordered_map>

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

// A pair is split here only when its second part is a unit.
Quantity take_apart(sAnyval* value) {
  auto* pair = as<sPair>(value);
  if (pair != nullptr && is<sUnit>(pair->_second)) return {pair->_first, as<sUnit>(pair->_second)};
  return {value_part(value), unit_part(value)};
}

bool has_magnitude(const sAnyval* value) {
  return is<sComplex>(value) || is<sMatrix>(value) || is<sRange>(value);
}

// Divides every number in a value.
class Divider {
 public:
  Divider(IovAllocator* gc, scalar_val by) : gc_(gc), by_(by) {}

  sAnyval* divide(sAnyval* value) {
    check_machine_stack();
    if (auto* number = as<sComplex>(value))
      return make_number(gc_, ComplexDivide(number->data, by_));
    if (auto* united = as<sUnitedValue>(value)) {
      return aUnitedValue::mk(gc_, united->_unit, divide(united->_value));
    }
    if (auto* range = as<sRange>(value)) {
      return aRange::mk(gc_, divide(range->_initial), divide(range->_next), divide(range->_final));
    }
    auto* matrix = as<sMatrix>(value);
    if (matrix == nullptr) return value;
    if (const auto done = quotients_.find(matrix); done != quotients_.end()) return done->second;
    sMatrix* quotient = make_matrix(gc_, matrix->rows(), matrix->columns());
    for (int j = 0; j < matrix->columns(); ++j) {
      for (int i = 0; i < matrix->rows(); ++i) {
        const Cell cell = matrix_cell(matrix, i, j);
        // matrix_store_cell takes the boxed result unless it is null, and the number otherwise. A
        // boxed cell's own number is 0, so that quotient goes unused.
        matrix_store_cell(gc_, quotient, i, j,
                          {divide(cell.boxed), ComplexDivide(cell.number, by_)});
      }
    }
    return quotients_[matrix] = quotient;
  }

 private:
  IovAllocator* gc_;
  scalar_val by_;
  // A matrix that is nested in many places is divided once, or the work could double at each level.
  // The quotients are kept alive by the matrices that they have been stored in.
  std::unordered_map<const sMatrix*, sMatrix*> quotients_;
};

}  // namespace

sAnyval* DivideOutUnits(IovAllocator* gc, sAnyval* value, sAnyval* unit) try {
  const FloatGuard guard;
  auto [magnitude, dimension] = take_apart(value);
  const auto [measure, measure_dimension] = take_apart(unit);
  // A value with nothing to divide comes back without its unit, before the divisor is looked at.
  if (!has_magnitude(magnitude)) return magnitude;
  if (is<sError>(measure)) return measure;
  const auto* divisor = as<sComplex>(measure);
  if (divisor == nullptr) throw "must be scalar";
  if (is_bare_zero(divisor)) throw_float_fault(kFaultDivideByZero);

  // A bare zero is zero in any unit, with nothing left over.
  const bool fits_any =
      unit_is_of_zero(dimension) || (is_bare_zero(magnitude) && unit_is_dimensionless(dimension));
  // 6 m by 2 s gives m/s here and 3 below, while a bare 0 by 5 m stays a plain 0.
  if (!fits_any) dimension = unit_divide(gc, dimension, measure_dimension);
  // A divisor of 1 hands on the very same magnitude, not a copy.
  if (divisor->data != sComplexOne->data) magnitude = Divider(gc, divisor->data).divide(magnitude);
  return unit_is_dimensionless(dimension) ? magnitude : aUnitedValue::mk(gc, dimension, magnitude);
} catch (...) {
  // The guard is already destroyed here, so the caller's floating-point environment is back.
  return error_from_exception(gc);
}

}  // namespace rekon
