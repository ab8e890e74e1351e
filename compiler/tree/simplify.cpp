/*
 * Tries a series of rewrites on one application and answers the first that gives a simpler tree,
 * or null when none applies. Rules for taking quantities apart and for branches come first, then
 * the algebra of units, then folding, and last the neutral operands. A rewrite often just hands
 * back one of the call's own arguments.
 */
#include "compiler/tree/simplify.h"

#include "compiler/tree/fold.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/unit_facts.h"

namespace rekon {
namespace {

// An operator that leaves its other operand as it is when one of them is `neutral`.
struct Identity {
  const asn_operator* function;
  double neutral;
  bool commutes;
};

// Where `commutes` is false only the right operand is tested: x - 0 is x, but 0 - x is not.
constexpr Identity kIdentities[] = {
    {&asn_op_plus, 0, true}, {&asn_op_minus, 0, false}, {&asn_op_mult, 1, true},
    {&asn_op_div, 1, false}, {&asn_op_power, 1, false},
};

asn* ApplyIdentity(const asn_apply& call) {
  for (const auto& [function, neutral, commutes] : kIdentities) {
    if (!call.calls(*function)) continue;
    if (IsLiteralNumber(call.args[1], neutral)) return call.args[0];
    if (commutes && IsLiteralNumber(call.args[0], neutral)) return call.args[1];
  }
  return nullptr;
}

// Answers null unless the condition is a literal. With 0, branch_if_not jumps (true == true) and
// branch_if does not (true == false); with 5 it is the other way round. A jump that is not taken
// leaves its literal condition as the value.
asn* DecideBranch(const asn_apply& call) {
  if (LiteralOf<sComplex>(call.args[1]) == nullptr) return nullptr;
  const bool jumps = IsLiteralNumber(call.args[1], 0) == call.calls(asn_op_branch_if_not);
  if (jumps) return MakeBranch(call.args[0]);
  return call.args[1];
}

asn* ExpandValueCall(const asn_apply& call) {
  const asn_list& args = call.args;
  if (args.size() == 1 && call.calls(asn_op_value_of)) return KnownValuePart(args[0]);
  if (args.size() == 1 && call.calls(asn_op_unit_of)) return KnownUnitPart(args[0]);
  if (args.size() == 1 && call.calls(asn_op_LambdaUnitOf)) return MakeUnitLambda(args[0]);
  if (args.size() != 2) return nullptr;
  // The unit comes first and the value second, so a dimensionless unit leaves the bare value.
  if (call.calls(asn_op_uv)) return IsDimensionless(args[0]) ? args[1] : nullptr;
  if (call.calls(asn_op_branch_if) || call.calls(asn_op_branch_if_not)) return DecideBranch(call);
  return nullptr;
}

}  // namespace

asn* expand_call(asn_apply& call) {
  const asn_function* function = as<asn_function>(call.head);
  if (function == nullptr || call.symbolic) return nullptr;
  if (asn* simpler = ExpandValueCall(call)) return simpler;
  if (function->signature.result == Part::kUnit) {
    if (asn* simpler = ExpandUnitCall(call)) return simpler;
  }
  if (asn* constant = fold_call(call)) return constant;
  // ApplyIdentity reads both arguments unchecked, so the count is tested here.
  return call.args.size() == 2 ? ApplyIdentity(call) : nullptr;
}

}  // namespace rekon
