// Works out which variables always hold the same unit.
//
// A sum that starts from a bare zero, or a speed that is only ever added to, has one unit in every
// turn of its loop. Assuming the best and retracting what a definition contradicts finds that.
#pragma once

#include "compiler/tree/nodes.h"
#include "platform/values/shared.h"

namespace rekon {

// Sets the `unit_fact` of every variable and the `result_unit` of every lambda. It needs a fresh
// analysis.
void InferUnits(asn_lambda* root);

UnitFact FactOf(asn* atom);

// The one unit that the fact allows, or null. Inline, as every pass asks it of operands.
inline sUnit* ExactUnit(UnitFact fact) {
  if (!fact.may_be_zero) return fact.unit;
  return fact.unit == nullptr ? sIndeterminateUnitZero : nullptr;
}

// Whether `atom` is a unit without powers: the dimensionless unit or the unit of zero.
bool IsDimensionless(asn* atom);
bool IsDimensionless(UnitFact fact);

}  // namespace rekon
