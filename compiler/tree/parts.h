// The value part and the unit part of a quantity.
#pragma once

#include "compiler/tree/nodes.h"
#include "compiler/tree/operators.h"
#include "platform/values/shared.h"

namespace rekon {

// These small makers and questions are inline, as the passes ask them of nearly every operand.
inline asn_anyval* DimensionlessLiteral() { return MakeLiteral(sUnitZero); }

// PartOf of anything but a variable.
Part PartOfOther(asn* node);

// Which part an atom, a lambda or an application of atoms gives.
inline Part PartOf(asn* node) {
  if (const asn_variable* variable = as<asn_variable>(node)) return variable->holds;
  return PartOfOther(node);
}

// The atom that already holds that part of `atom`, or null when it takes a call to get at it.
asn* KnownValuePart(asn* atom);
asn* KnownUnitPart(asn* atom);

// A tree that gives that part of `node`.
inline asn* value_part(asn* node) { return MakeApply(&asn_op_value_of, {node}); }
inline asn* unit_part(asn* node) { return MakeApply(&asn_op_unit_of, {node}); }

inline asn_apply* MakeUnitedApply(asn* unit, asn* value) {
  return MakeApply(&asn_op_uv, {unit, value});
}

// The quantity `element` times `unit`, for an element that may have a unit of its own.
asn* MakeScaledElement(asn* unit, asn* element);

// `lambda` applied to `args` without a call: its parameters become lets around its body. The body
// is used up, and must not hold a `return`.
asn* bind_arguments(asn_lambda* lambda, const asn_list& args);

// The application `call` of `function` to atoms, as a unit computation and a value computation.
// With `units_off` there is only the latter.
asn* BuildSignatureCall(asn_stdcall_function* function, const asn_apply& call, bool units_off);

// The lambda that a stable variable is known to hold, or null. Inline, as every call is asked.
inline asn_lambda* BoundLambda(asn* atom) {
  while (const asn_variable* variable = as<asn_variable>(atom)) atom = variable->bound_value;
  return as<asn_lambda>(atom);
}

// How many renamings of a variable a search follows to the original: a chain of them is not
// followed for ever.
inline constexpr int kMaxRenamings = 8;

// The lambda that `call` runs, where it is an ordinary call of one, or null: the one that its head
// is bound to, or else the lambda of the head's only definition, which is what the calls inside a
// recursive function see.
asn_lambda* CalledLambda(const asn_apply& call);

// A lambda that gives the unit of what `function` gives; null unless that is a known lambda.
asn* MakeUnitLambda(asn* function);

// What stands for `function` where it is not applied: a lambda that applies it.
asn* BuildStdcallCall(asn_stdcall_function* function);

}  // namespace rekon
