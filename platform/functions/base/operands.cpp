/*
 * Splits arguments into number and unit and checks each half before a function uses it. Sums fold
 * their units together from an indeterminate start, so the first definite unit decides. A value
 * that must be a plain integer passes the unit check before its number is read.
 */
#include "platform/functions/base/operands.h"

#include <cmath>

#include "platform/values/names.h"
#include "platform/values/numbers.h"

namespace rekon {

sUnit* summand_unit(sAnyval* value) {
  return is_bare_zero(value) ? sIndeterminateUnitZero : unit_part(value);
}

sUnit* common_unit(Values values) {
  sUnit* unit = sIndeterminateUnitZero;
  for (sAnyval* value : values) unit = fit_units(unit, summand_unit(value));
  return unit;
}

sAnyval* quantity(IovAllocator* gc, sAnyval* value, sUnit* unit) {
  // The value's own unit has to be taken before value_part strips it.
  if (is<sUnitedValue>(value)) unit = unit_multiply(gc, unit, unit_part(value));
  value = value_part(value);
  if (unit_is_dimensionless(unit)) return value;
  if (!is<sComplex>(value) && !is<sMatrix>(value) && !is<sRange>(value)) {
    throw "cannot have a unit";
  }
  return aUnitedValue::mk(gc, unit, value);
}

sAnyval* dimensionless(sAnyval* value) {
  require_dimensionless(unit_part(value));
  return value_part(value);
}

int integer_of(sAnyval* value) {
  const double real = real_of(dimensionless(value));
  if (nonint(real) != kInteger) throw "must be integer";
  return static_cast<int>(std::lrint(real));
}

bool truth_of(sAnyval* value) {
  // The name goes first, since number_of throws on anything but a scalar.
  return !is_named(value, not_available_STRING) && number_of(value) != scalar_val{};
}

}  // namespace rekon
