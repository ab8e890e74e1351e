// Taking values apart and putting them together.
#pragma once

#include <span>

#include "platform/values/units.h"

namespace rekon {

// Until united values are turned on, a value with a unit is a pair of the two.
inline sAnyval* UnitedValueValue(sAnyval* value) {
  if (united_values_on()) return value_part(value);
  const auto* pair = as<sPair>(value);
  return pair != nullptr ? pair->_first : value;
}

// A unit is its own unit, and a value without one is dimensionless.
inline sUnit* UnitedValueUnit(sAnyval* value) {
  if (auto* unit = as<sUnit>(value)) return unit;
  if (united_values_on()) return unit_part(value);
  const auto* pair = as<sPair>(value);
  auto* unit = pair != nullptr ? as<sUnit>(pair->_second) : nullptr;
  return unit != nullptr ? unit : sUnitZero;
}

inline sList* ListFromArray(IovAllocator* gc, std::span<sAnyval* const> values) {
  sCons* cells = nullptr;
  for (auto value = values.rbegin(); value != values.rend(); ++value) {
    cells = Cons::mk(gc, *value, cells);
  }
  return aList::mk(gc, cells);
}

// A new sharer of the matrix in `value`, if there is one; its flags stay as they are.
inline void CountSharer(sAnyval* value) {
  if (auto* matrix = as<sMatrix>(value_part(value))) ++matrix->_copy_on_write_info;
}

// What ExtractUnit answers.
inline sAnyval* ExtractedUnit(sAnyval* value) {
  if (const auto* united = as<sUnitedValue>(value)) return united->_unit;
  return is<sUnit>(value) ? value : sUnitZero;
}

}  // namespace rekon
