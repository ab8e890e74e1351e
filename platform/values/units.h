// Units and their algebra.
//
// A unit never changes. Recently used units and results are remembered in tables of a fixed size,
// so a loop over a few units allocates nothing, and equal units are usually, but not always, the
// same record.
#pragma once

#include "platform/values/constructors.h"
#include "platform/values/shared.h"

namespace rekon {

struct aUnit {
  // All-zero powers give sUnitZero itself.
  static sUnit* mk(IovAllocator* gc, const UnitPowers& powers);
};

inline bool unit_is_of_zero(const sUnit* unit) { return is_bare_zero(unit->_delayed); }

// True for the unit of zero as well.
inline bool unit_is_dimensionless(const sUnit* unit) {
  return unit == sUnitZero || unit->_powers == UnitPowers{};
}

// The unit of a sum: the one of the two that is not the unit of zero. Null when they do not fit.
inline sUnit* unit_fit(sUnit* a, sUnit* b) {
  if (a == b) return a;
  if (unit_is_of_zero(a)) return b;
  return unit_is_of_zero(b) || a->_powers == b->_powers ? a : nullptr;
}

// The dimensionless unit is an exact identity, so it keeps the unit of zero; beside any other unit
// the unit of zero counts as dimensionless.
sUnit* unit_multiply(IovAllocator* gc, sUnit* a, sUnit* b);
sUnit* unit_divide(IovAllocator* gc, sUnit* a, sUnit* b);

// Never the unit of zero. A power beyond the range of a double throws the overflow fault.
sUnit* unit_power(IovAllocator* gc, sUnit* unit, double exponent);

// `value` without its unit.
inline sAnyval* value_part(sAnyval* value) {
  auto* united = as<sUnitedValue>(value);
  return united != nullptr ? united->_value : value;
}

// The unit of a UnitedValue; anything else is dimensionless.
inline sUnit* unit_part(sAnyval* value) {
  auto* united = as<sUnitedValue>(value);
  auto* unit = united != nullptr ? as<sUnit>(united->_unit) : nullptr;
  return unit != nullptr ? unit : sUnitZero;
}

// `value` in `unit`; bare when that is the plain dimensionless unit.
inline sAnyval* with_unit(IovAllocator* gc, sAnyval* value, sUnit* unit) {
  return unit == sUnitZero ? value : aUnitedValue::mk(gc, unit, value);
}

// `value` measured in `unit`: the quotient, a UnitedValue only if a dimension is left over. Either
// may be bare, a UnitedValue, or a pair of a value and a unit. What has no magnitude (a text, a
// function, a list) comes back as it is. Every failure is an error value.
sAnyval* DivideOutUnits(IovAllocator* gc, sAnyval* value, sAnyval* unit);

}  // namespace rekon
