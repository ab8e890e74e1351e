#include "compiler/tree/parts.h"

#include <algorithm>
#include <utility>

#include "compiler/tree/normalize.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/unit_facts.h"
#include "platform/values/shared.h"
#include "support/list.h"

namespace rekon {
namespace {

// The application of `uv` that a stable variable is bound to, or null.
asn_apply* Packing(const asn_variable* variable) {
  asn_apply* call = MatchApplyOf(asn_op_uv, variable->bound_value);
  return call != nullptr && call->args.size() == 2 ? call : nullptr;
}

// The `wanted` part of an argument that is normalised already. Normalising the application that
// takes it apart would come to the part that is known already, so where that part would come
// through normalisation as it is, it stands in the application's place: the same code, without
// making the application and normalising it.
asn* ArgumentPart(Part wanted, asn* argument) {
  if (NormalizesToItself(argument)) {
    asn* known = wanted == Part::kValue ? KnownValuePart(argument) : KnownUnitPart(argument);
    if (known != nullptr && NormalizesToItself(known)) return known;
  }
  return wanted == Part::kValue ? value_part(argument) : unit_part(argument);
}

asn_list convert_args(Part wanted, const asn_list& args, std::size_t count) {
  asn_list converted(args.begin(), args.begin() + count);
  if (wanted != Part::kUnited) {
    std::ranges::transform(converted, converted.begin(),
                           [&](asn* argument) { return ArgumentPart(wanted, argument); });
  }
  return converted;
}

asn* BuildUnitCall(asn_stdcall_function* function, const asn_apply& call) {
  // Hidden arguments are settings, such as a tolerance. They take no part in the result's unit.
  const std::size_t hidden = list_length(function->record->data._hidden_args);
  const std::size_t count = call.args.size() - std::min(hidden, call.args.size());

  asn* head = function->unit_function;
  asn_lambda* lambda = as<asn_lambda>(head);
  const asn_signature* signature = lambda ? lambda->signature : &as<asn_function>(head)->signature;
  const Part wanted = signature != nullptr ? signature->arguments : Part::kUnit;
  asn_list args = convert_args(wanted, call.args, count);
  if (lambda != nullptr && !lambda->returns && lambda->accepts(static_cast<int>(count))) {
    return bind_arguments(lambda, args);
  }
  return MakeApply(head, std::move(args));
}

// A lambda that applies `function` to its parameters.
asn_lambda* MakeForwarder(asn* function, int arity) {
  auto* lambda = new asn_lambda;
  for (int i = 0; i < arity; ++i) lambda->parameters.push_back(MakeVariable());
  lambda->body = MakeApply(function, {lambda->parameters.begin(), lambda->parameters.end()});
  return lambda;
}

}  // namespace

Part PartOfOther(asn* node) {
  if (LiteralOf<sUnit>(node) != nullptr) return Part::kUnit;
  if (LiteralOf<sUnitedValue>(node) != nullptr) return Part::kUnited;
  const asn_apply* call = as<asn_apply>(node);
  if (call == nullptr) return Part::kValue;
  // Element by element, a function meets the cells that have units of their own.
  if (call->symbolic || call->vectorize) return Part::kUnited;
  if (const asn_function* function = as<asn_function>(call->head)) {
    return function->signature.result;
  }
  // What a lambda gives back is a whole value, whose unit the caller takes apart again, unless
  // every value that it gives back is known to be dimensionless.
  const asn_lambda* callee = CalledLambda(*call);
  return callee != nullptr && IsDimensionless(callee->result_unit) ? Part::kValue : Part::kUnited;
}

asn* KnownValuePart(asn* atom) {
  if (PartOf(atom) != Part::kUnited) return atom;
  if (const sUnitedValue* literal = LiteralOf<sUnitedValue>(atom)) {
    return MakeLiteral(literal->_value);
  }
  const asn_variable* variable = as<asn_variable>(atom);
  if (const asn_apply* packing = Packing(variable)) return packing->args[1];
  return variable->value_variable;
}

asn* KnownUnitPart(asn* atom) {
  if (IsLiteralNumber(atom, 0)) return MakeLiteral(sIndeterminateUnitZero);
  const Part part = PartOf(atom);
  if (part == Part::kUnit) return atom;
  if (part == Part::kValue) return DimensionlessLiteral();
  if (const sUnitedValue* literal = LiteralOf<sUnitedValue>(atom)) {
    return MakeLiteral(literal->_unit);
  }
  const asn_variable* variable = as<asn_variable>(atom);
  if (const asn_apply* packing = Packing(variable)) return packing->args[0];
  return variable->unit_variable;
}

asn* MakeScaledElement(asn* unit, asn* element) {
  asn_variable* outer = MakeVariable();
  asn_variable* inner = MakeVariable();
  asn* product = MakeApply(&asn_op_DimsLikeMult, {outer, unit_part(inner)});
  return MakeBody(
      {MakeLet(outer, unit), MakeLet(inner, element), MakeUnitedApply(product, value_part(inner))});
}

asn* bind_arguments(asn_lambda* lambda, const asn_list& args) {
  const int fixed = lambda->fixed_parameters();
  asn_list statements;
  for (int i = 0; i < fixed; ++i) statements.push_back(MakeLet(lambda->parameters[i], args[i]));
  if (lambda->is_variadic()) {
    asn* rest = MakeApply(&asn_op_mkList, asn_list(args.begin() + fixed, args.end()));
    statements.push_back(MakeLet(lambda->parameters.back(), rest));
  }
  statements.push_back(lambda->body);
  return MakeBody(std::move(statements));
}

asn* BuildSignatureCall(asn_stdcall_function* function, const asn_apply& call, bool units_off) {
  const Part wanted = function->function->signature.arguments;
  asn_apply* value =
      MakeApply(function->function, convert_args(wanted, call.args, call.args.size()));
  value->vectorize = call.vectorize && wanted != Part::kUnit;
  if (units_off) return value;
  asn* unit = BuildUnitCall(function, call);
  return PartOf(value) == Part::kUnited ? MakeScaledElement(unit, value)
                                        : MakeUnitedApply(unit, value);
}

asn_lambda* CalledLambda(const asn_apply& call) {
  if (call.symbolic || call.vectorize || as<asn_function>(call.head) != nullptr) return nullptr;
  asn* head = call.head;
  for (int renamings = 0; renamings <= kMaxRenamings; ++renamings) {
    const asn_variable* variable = as<asn_variable>(head);
    if (variable == nullptr) return as<asn_lambda>(head);
    head = variable->bound_value != nullptr ? variable->bound_value : variable->definition;
  }
  return nullptr;
}

asn* MakeUnitLambda(asn* function) {
  const asn_lambda* known = BoundLambda(function);
  if (known == nullptr || known->is_variadic()) return nullptr;
  asn_lambda* lambda = MakeForwarder(function, known->fixed_parameters());
  lambda->body = unit_part(lambda->body);
  return lambda;
}

asn* BuildStdcallCall(asn_stdcall_function* function) {
  if (function->record->_arity == 0) return function->function;
  asn_lambda* lambda = MakeForwarder(function, function->record->_arity);
  if (function->record->data._flags & kFunctionIgnoresVectorize) {
    lambda->flags = kLambdaIgnoresVectorize;
  }
  return lambda;
}

}  // namespace rekon
