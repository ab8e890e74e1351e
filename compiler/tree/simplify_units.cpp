// The algebra of units. A check is only ever removed when it is known to pass.
#include <algorithm>
#include <utility>

#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/simplify.h"
#include "compiler/tree/unit_facts.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

bool IsUnitOfZero(asn* atom) { return ExactUnit(FactOf(atom)) == sIndeterminateUnitZero; }

// The dimensionless unit itself, which is the identity of products.
bool IsPlain(asn* atom) { return IsDimensionless(atom) && !FactOf(atom).may_be_zero; }

// Checks that each of `units` is dimensionless. `as_mismatch` chooses the message.
asn* CheckDimensionless(const asn_list& units, bool as_mismatch) {
  asn_list statements;
  for (asn* unit : units) {
    if (unit->is_atom() && IsDimensionless(unit)) continue;
    statements.push_back(as_mismatch ? MakeApply(&asn_op_Dimless1, {unit, MakeLiteral(sComplexOne)})
                                     : MakeApply(&asn_op_Dimless1, {unit}));
  }
  statements.push_back(DimensionlessLiteral());
  return MakeBody(std::move(statements));
}

// Says whether the check `call` is known to pass.
void Prove(asn_apply& call, bool proven) {
  if (std::exchange(call.proven, proven) != proven) MarkRefined();
}

// Whether `atom` is known to fit the unit `wanted`. Powers are finite, so a unit fits itself.
bool Fits(asn* atom, const sUnit* wanted) {
  const UnitFact fact = FactOf(atom);
  return fact.known &&
         (fact.unit == nullptr || fact.unit == wanted || fact.unit->_powers == wanted->_powers);
}

asn* ExpandEqDims(asn_apply& call) {
  if (call.args.empty()) return DimensionlessLiteral();

  // A constant among the units is the result, and the measure of all the others.
  const auto constant = std::ranges::find_if(call.args, [](asn* unit) {
    return LiteralOf<sUnit>(unit) != nullptr && !IsUnitOfZero(unit);
  });
  const sUnit* measure = constant != call.args.end() ? LiteralOf<sUnit>(*constant) : nullptr;
  asn_list open;
  if (measure != nullptr) open.push_back(*constant);
  for (asn* unit : call.args) {
    if (asn_variable* variable = as<asn_variable>(unit)) variable->number = -1;
  }
  for (asn* unit : call.args) {
    if (IsUnitOfZero(unit) || (measure != nullptr && Fits(unit, measure))) continue;
    asn_variable* variable = as<asn_variable>(unit);
    if (variable == nullptr || std::exchange(variable->number, 0) < 0) open.push_back(unit);
  }

  if (open.empty()) return call.args[0];
  if (open.size() == 1) return open[0];
  if (measure != nullptr && IsDimensionless(*constant)) return CheckDimensionless(open, true);
  if (open.size() < call.args.size()) return MakeApply(&asn_op_EqDims, std::move(open));

  const sUnit* first = FactOf(open[0]).unit;
  Prove(call, first && std::ranges::all_of(open, [&](asn* unit) { return Fits(unit, first); }));
  return nullptr;
}

// (unit of the value, unit of the matrix, matrix)
asn* ExpandSetArefDims(asn_apply& call) {
  asn *value = call.args[0], *matrix = call.args[1];
  if (SameAtom(value, matrix) || IsUnitOfZero(matrix)) return value;
  const sUnit* wanted = FactOf(value).unit;
  if (wanted != nullptr && Fits(matrix, wanted) && !FactOf(value).may_be_zero) return value;
  Prove(call, IsUnitOfZero(value) || (wanted != nullptr && Fits(matrix, wanted)));
  return nullptr;
}

// A power or a root needs a dimensionless exponent.
asn* ExpandPower(asn_operator& on_units, asn* base, asn* exponent) {
  return MakeBody({CheckDimensionless({unit_part(exponent)}, false),
                   MakeApply(&on_units, {unit_part(base), value_part(exponent)})});
}

asn* ExpandBinary(const asn_apply& call, asn* a, asn* b) {
  if (call.calls(asn_op_DimsLikeMult)) return IsPlain(a) ? b : IsPlain(b) ? a : nullptr;
  if (call.calls(asn_op_DimsLikeDiv)) return IsPlain(b) ? a : nullptr;
  if (call.calls(asn_op_uvDimsLikePower)) return ExpandPower(asn_op_DimsLikePower, a, b);
  if (call.calls(asn_op_uvDimsLikeRoot)) return ExpandPower(asn_op_DimsLikeRoot, b, a);
  if (call.calls(asn_op_DimsLikePower) || call.calls(asn_op_DimsLikeRoot)) {
    return IsDimensionless(a) ? DimensionlessLiteral() : nullptr;
  }
  if (call.calls(asn_op_AbsUnit)) return IsDimensionless(b) ? DimensionlessLiteral() : nullptr;
  return nullptr;
}

asn* ExpandAbsUnit(const asn_apply& call) {
  asn* quantity = call.args[0];
  if (call.vectorize) return unit_part(quantity);
  return MakeApply(&asn_op_AbsUnit, {value_part(quantity), unit_part(quantity)});
}

}  // namespace

asn* ExpandUnitCall(asn_apply& call) {
  const asn_list& args = call.args;
  if (call.calls(asn_op_StripUnit)) return DimensionlessLiteral();
  if (call.calls(asn_op_EqDims)) return ExpandEqDims(call);
  if (call.calls(asn_op_EqDimsDimless)) {
    return MakeBody({MakeApply(&asn_op_EqDims, args), DimensionlessLiteral()});
  }
  if (call.calls(asn_op_Dimless)) return CheckDimensionless(args, false);
  if (call.calls(asn_op_Dimless1)) {
    return IsDimensionless(args[0]) ? DimensionlessLiteral() : nullptr;
  }
  if (call.calls(asn_op_DimsLikeMkMatrix) && args.size() >= 2) {
    return MakeBody({CheckDimensionless({args[0], args[1]}, false),
                     MakeApply(&asn_op_EqDims, {args.begin() + 2, args.end()})});
  }
  if (call.calls(asn_op_setArefDims) && args.size() == 3) return ExpandSetArefDims(call);
  if (call.calls(asn_op_uvAbsUnit) && args.size() == 1) return ExpandAbsUnit(call);
  return args.size() == 2 ? ExpandBinary(call, args[0], args[1]) : nullptr;
}

}  // namespace rekon
