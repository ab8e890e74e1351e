#include "compiler/tree/unit_facts.h"

#include <cstdint>
#include <utility>

#include "compiler/tree/fold.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"
#include "platform/values/shared.h"
#include "platform/values/units.h"

namespace rekon {
namespace {

constexpr UnitFact kUnknown{};
constexpr UnitFact kUnreached{.known = true};

// One round more than loops are nested settles any but a contrived program.
constexpr int kMaxRounds = 32;

UnitFact Join(UnitFact a, UnitFact b) {
  // Powers are finite, so a unit has the powers of itself.
  if (!a.known || !b.known ||
      (a.unit && b.unit && a.unit != b.unit && a.unit->_powers != b.unit->_powers)) {
    return kUnknown;
  }
  return {true, a.may_be_zero || b.may_be_zero, a.unit != nullptr ? a.unit : b.unit};
}

// Units that fit together give the first of them that is not the unit of zero.
UnitFact FactOfFitting(const asn_list& units) {
  UnitFact all = kUnreached;
  for (asn* unit : units) {
    const UnitFact fact = FactOf(unit);
    if (fact.known && !fact.may_be_zero) return fact;
    all = Join(all, fact);
  }
  return all;
}

// A product or a quotient: tries the function on every combination.
UnitFact FactOfProduct(const asn_apply& call) {
  const UnitFact a = FactOf(call.args[0]), b = FactOf(call.args[1]);
  if (!a.known || !b.known) return kUnknown;
  UnitFact result = kUnreached;
  for (sUnit* x : {a.unit, a.may_be_zero ? sIndeterminateUnitZero : nullptr}) {
    for (sUnit* y : {b.unit, b.may_be_zero ? sIndeterminateUnitZero : nullptr}) {
      if (x == nullptr || y == nullptr) continue;
      sAnyval* const units[] = {x, y};
      result =
          Join(result, FactOfUnit(as<sUnit>(FoldUfxCall(*as<asn_function>(call.head), units))));
    }
  }
  return result;
}

// What ExtractUnit finds in a value that a call hands over, whose unit was `fact`: a value never
// has the unit of zero, since a bare zero arrives as a dimensionless zero.
UnitFact Passed(UnitFact fact) {
  if (!fact.known || !fact.may_be_zero) return fact;
  return Join(FactOfUnit(sUnitZero), fact.unit != nullptr ? FactOfUnit(fact.unit) : kUnreached);
}

// What ExtractUnit finds in `atom` once a call has handed it over.
UnitFact UnitHandedBack(asn* atom, int depth = 0) {
  const Part part = PartOf(atom);
  // A unit is its own unit, and the unit of zero stays one.
  if (part == Part::kUnit) return kUnknown;
  if (part == Part::kValue) return FactOfUnit(sUnitZero);
  if (const sUnitedValue* literal = LiteralOf<sUnitedValue>(atom)) {
    return Passed(FactOfUnit(as<sUnit>(literal->_unit)));
  }
  const asn_variable* variable = as<asn_variable>(atom);
  asn* definition = variable != nullptr ? variable->definition : nullptr;
  if (definition == nullptr || depth == kMaxRenamings) return kUnknown;
  if (definition->kind == NodeKind::kVariable) return UnitHandedBack(definition, depth + 1);
  const asn_apply* call = as<asn_apply>(definition);
  if (call == nullptr) return kUnknown;
  if (call->calls(asn_op_uv) && call->args.size() == 2) return Passed(FactOf(call->args[0]));
  const asn_lambda* callee = CalledLambda(*call);
  return callee != nullptr ? callee->result_unit : kUnknown;
}

UnitFact FactOfValue(asn* value) {
  const asn_apply* call = as<asn_apply>(value);
  if (call == nullptr) return FactOf(value);
  if (call->symbolic || call->args.empty()) return kUnknown;
  // The unit of what a call of a lambda gave back.
  if (call->calls(asn_op_unit_of) && call->args.size() == 1) {
    const asn_variable* variable = as<asn_variable>(call->args[0]);
    const asn_apply* result = as<asn_apply>(variable != nullptr ? variable->definition : nullptr);
    const asn_lambda* callee = result != nullptr ? CalledLambda(*result) : nullptr;
    return callee != nullptr ? callee->result_unit : kUnknown;
  }
  if (call->calls(asn_op_EqDims)) return FactOfFitting(call->args);
  if (call->calls(asn_op_Dimless1)) return FactOfUnit(sUnitZero);
  if (call->args.size() == 2 &&
      (call->calls(asn_op_DimsLikeMult) || call->calls(asn_op_DimsLikeDiv))) {
    return FactOfProduct(*call);
  }
  if ((call->calls(asn_op_DimsLikePower) || call->calls(asn_op_DimsLikeRoot)) &&
      IsDimensionless(call->args[0])) {
    return FactOfUnit(sUnitZero);
  }
  // A store may change the unit of a matrix, but not when the two agree anyway.
  if (call->args.size() == 3 && call->calls(asn_op_setArefDims)) {
    return Join(FactOf(call->args[0]), FactOf(call->args[1]));
  }
  return kUnknown;
}

}  // namespace

void InferUnits(asn_lambda* root) {
  ScratchVector<Statement> definitions;
  definitions.reserve(root->code.size());  // Most of the code is the root's.
  // The lambdas, each with what one of its returns gives back.
  ScratchVector<std::pair<asn_lambda*, asn*>> returns;
  // Whether the code is one lambda whose units are each defined once, from units defined before.
  // A unit's fact comes from the facts of the operands of its definition, and from no lambda's
  // result, as there is no other lambda. So the first round meets every operand settled, and finds
  // what any later round would find again. A unit is marked where a definition reads it before its
  // own definition, and where that comes.
  bool ordered = true;
  const std::uint64_t read = NewMark();
  const std::uint64_t defined = NewMark();
  const auto order = [&](Statement definition) {
    ForEachOperand(definition, [&](asn* operand) {
      asn_variable* variable = as<asn_variable>(operand);
      if (variable != nullptr && variable->mark != defined) variable->mark = read;
    });
    asn_variable* target = definition.target;
    ordered = target->mark != read && target->mark != defined;
    target->mark = defined;
  };
  ForEachLambda(root, [&](asn_lambda* lambda) {
    ordered = ordered && lambda == root;
    lambda->result_unit = lambda->units_off ? kUnknown : kUnreached;
    for (Statement statement : lambda->code) {
      const asn_apply* exit = MatchApplyOf(asn_op_return, statement.value);
      if (exit != nullptr && exit->args.size() == 1) returns.emplace_back(lambda, exit->args[0]);
      if (statement.target == nullptr) continue;
      const bool is_unit = statement.target->holds == Part::kUnit;
      statement.target->unit_fact = is_unit ? kUnreached : kUnknown;
      if (!is_unit) continue;
      definitions.push_back(statement);
      if (ordered) order(statement);
    }
  });

  for (int round = 0; round < kMaxRounds; ++round) {
    bool settled = true;
    for (auto [target, value] : definitions) {
      const UnitFact before = target->unit_fact;
      if (!before.known) continue;
      target->unit_fact = Join(before, FactOfValue(value));
      settled = settled && target->unit_fact == before;
    }
    for (auto [lambda, returned] : returns) {
      const UnitFact before = lambda->result_unit;
      if (!before.known) continue;
      // Only a dimensionless result is followed: a run that carries no units hands back no other.
      const UnitFact after = Join(before, UnitHandedBack(returned));
      lambda->result_unit = IsDimensionless(after) ? after : kUnknown;
      settled = settled && lambda->result_unit == before;
    }
    if (settled || ordered) return;
  }
  for (Statement statement : definitions) statement.target->unit_fact = kUnknown;
  for (auto [lambda, returned] : returns) lambda->result_unit = kUnknown;
}

}  // namespace rekon
