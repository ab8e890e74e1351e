// Works out which variables always hold the same unit.
//
// A sum that starts from a bare zero, or a speed that is only ever added to, has one unit in every
// turn of its loop. Assuming the best and retracting what a definition contradicts finds that.
#pragma once

#include "compiler/tree/nodes.h"
#include "platform/values/shared.h"
#include "platform/values/units.h"

namespace rekon {

// Sets the `unit_fact` of every variable and the `result_unit` of every lambda. It needs a fresh
// analysis.
void InferUnits(asn_lambda* root);

// What is known of a constant unit, which may be null.
inline UnitFact FactOfUnit(sUnit* unit) {
  if (unit == nullptr) return {};
  return unit_is_of_zero(unit) ? UnitFact{true, true, nullptr} : UnitFact{true, false, unit};
}

// Inline, as are the two below, as the passes ask them of nearly every operand.
inline UnitFact FactOf(asn* atom) {
  const asn_variable* variable = as<asn_variable>(atom);
  return variable != nullptr ? variable->unit_fact : FactOfUnit(LiteralOf<sUnit>(atom));
}

// The one unit that the fact allows, or null. Inline, as every pass asks it of operands.
inline sUnit* ExactUnit(UnitFact fact) {
  if (!fact.may_be_zero) return fact.unit;
  return fact.unit == nullptr ? sIndeterminateUnitZero : nullptr;
}

// Whether `atom` is a unit without powers: the dimensionless unit or the unit of zero.
inline bool IsDimensionless(UnitFact fact) {
  return fact.known && (fact.unit == nullptr || unit_is_dimensionless(fact.unit));
}
inline bool IsDimensionless(asn* atom) { return IsDimensionless(FactOf(atom)); }

}  // namespace rekon
