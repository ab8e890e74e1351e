/*
 * Flattens a tree into statements by recursion, with every Normalizer of a lambda appending to the
 * same list. The method normalize leaves the last step of a node to its caller: NormalizeToValue
 * names it, Assign stores it, and NormalizeStatement runs it or drops it. Bind and BindParts
 * record on each new variable what it holds and where its parts are, so definitions have to be
 * processed before the reads that look them up.
 */
#include "compiler/tree/normalize.h"

#include <span>

#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/scratch.h"
#include "platform/values/machine_stack.h"
#include "platform/values/shared.h"

namespace rekon {

// The parameters are bound first, since the body reads their parts. Wrapping the body in a return
// is what keeps any path from running off the end of the code.
void NormalizeTree(asn_lambda* lambda) {
  ScratchVector<Statement> code;
  Normalizer normalizer(lambda, code);
  for (asn_variable* parameter : lambda->parameters) normalizer.BindParameter(parameter);
  normalizer.NormalizeStatement(MakeApply(&asn_op_return, {lambda->body}));
  lambda->code.assign(code.begin(), code.end());
}

void Normalizer::BindParameter(asn_variable* parameter) {
  Adopt(parameter);
  BindParts(parameter);
}

asn* Normalizer::normalize(asn* node) {
  check_machine_stack();
  switch (node->kind) {
    case NodeKind::kAnyval:
    case NodeKind::kLabel:
    case NodeKind::kFunction:
      return node;
    case NodeKind::kVariable:
      return Read(as<asn_variable>(node));
    case NodeKind::kApply:
      return NormalizeApply(as<asn_apply>(node));
    case NodeKind::kLambda:
      NormalizeTree(as<asn_lambda>(node));
      return node;
    case NodeKind::kStdcallFunction:
      return normalize(BuildStdcallCall(as<asn_stdcall_function>(node)));
    case NodeKind::kBody: {
      const std::span statements = as<asn_body>(node)->statements;
      // A body needs at least one statement, as its last one provides the value. The values of the
      // others are dropped.
      for (asn* statement : statements.first(statements.size() - 1)) NormalizeStatement(statement);
      return normalize(statements.back());
    }
    case NodeKind::kLet: {
      asn_variable* variable = as<asn_let>(node)->variable;
      asn* value = as<asn_let>(node)->value;
      Adopt(variable);
      // A variable that is assigned again later gets a plain assignment and no bound_value, since
      // its first value would not hold for every read.
      if (variable->split || variable->assigned) return Assign(variable, value);
      Bind(variable, normalize(value));
      return variable;
    }
    case NodeKind::kSetf:
      return Assign(as<asn_setf>(node)->target, as<asn_setf>(node)->value);
    case NodeKind::kIf:
      return NormalizeIf(as<asn_if>(node));
  }
  throw "internal error";
}

asn* Normalizer::NormalizeToValue(asn* node) {
  // Most operands are such atoms already.
  if (NormalizesToItself(node)) return node;
  asn* value = normalize(node);
  const asn_variable* variable = as<asn_variable>(value);
  // An assigned variable is copied because a later operand may change it: in f(x, x := 2) the
  // first argument has to keep the old x.
  if (value->is_atom() && (variable == nullptr || !variable->assigned)) return value;
  asn_variable* temporary = MakeVariable();
  Adopt(temporary);
  Bind(temporary, value);
  return temporary;
}

void Normalizer::NormalizeStatement(asn* node) {
  asn* value = normalize(node);
  // Atoms other than labels, and lambdas, do nothing when they are not used, so they leave no
  // statement.
  if (value->kind == NodeKind::kApply || value->kind == NodeKind::kLabel) {
    out_.push_back({nullptr, value});
  }
}

asn* Normalizer::NormalizeApply(asn_apply* call) {
  asn_stdcall_function* stdcall = as<asn_stdcall_function>(call->head);
  call->head = stdcall != nullptr ? stdcall->function : NormalizeToValue(call->head);
  // The head comes before the arguments, and these go from left to right, so their effects keep
  // the order of the source.
  for (asn*& argument : call->args) argument = NormalizeToValue(argument);

  // A location of 0 means that the call has none of its own, so it takes that of the application
  // it was made for.
  if (call->site.location == 0) call->site.location = site_.location;
  // Packing a quantity is bookkeeping, not a computation that a handler could be waiting for.
  call->site.guarded = (call->site.guarded || site_.guarded) && !call->calls(asn_op_uv);
  if (call->symbolic) return call;
  if (call->has(kCallNoReturn)) {
    out_.push_back({nullptr, call});
    return MakeLiteral(sComplexZero);  // For the code that follows, which never runs.
  }

  if (stdcall != nullptr) {
    // The arguments are atoms by now, so the tree built from them may name one several times
    // without computing it twice. The new Normalizer carries the site of this call, which passes
    // its location and its guard on to the calls inside.
    return Normalizer(owner_, out_, call->site)
        .normalize(BuildSignatureCall(stdcall, *call, owner_->units_off));
  }
  asn* part = nullptr;
  if (call->args.size() == 1 && call->calls(asn_op_value_of)) part = KnownValuePart(call->args[0]);
  if (call->args.size() == 1 && call->calls(asn_op_unit_of)) {
    part = owner_->units_off ? DimensionlessLiteral() : KnownUnitPart(call->args[0]);
  }
  return part != nullptr ? part : call;
}

asn* Normalizer::NormalizeIf(asn_if* conditional) {
  asn_variable* result = MakeVariable();
  asn_label* otherwise = MakeLabel();
  asn_label* end = MakeLabel();
  asn* steps = MakeBody({
      MakeApply(&asn_op_branch_if_not, {otherwise, value_part(conditional->condition)}),
      MakeSetf(result, conditional->then_value),
      MakeBranch(end),
      otherwise,
      MakeSetf(result, conditional->else_value),
      end,
      result,
  });
  // This has to follow the building of the steps: MakeSetf splits the result there, and Adopt
  // gives the part variables an owner only once they exist.
  Adopt(result);
  return normalize(steps);
}

asn* Normalizer::Read(asn_variable* variable) {
  if (variable->split) {
    return normalize(MakeUnitedApply(variable->unit_variable, variable->value_variable));
  }
  // Looking through a plain renaming keeps the bare zero that it may stand for.
  asn* bound = variable->bound_value;
  return bound != nullptr && bound->kind == NodeKind::kAnyval ? bound : variable;
}

asn* Normalizer::Assign(asn_variable* target, asn* tree) {
  if (!target->split) {
    out_.push_back({target, normalize(tree)});
    return target;
  }
  // The quantity is held in an atom before either part is stored. Otherwise x := x + 1 could store
  // the new unit and then work out the value from a half-changed x.
  asn* quantity = NormalizeToValue(tree);
  Assign(target->unit_variable, unit_part(quantity));
  Assign(target->value_variable, value_part(quantity));
  return quantity;
}

void Normalizer::Adopt(asn_variable* variable) {
  variable->owner = owner_;
  if (variable->split) variable->value_variable->owner = variable->unit_variable->owner = owner_;
}

void Normalizer::Bind(asn_variable* variable, asn* value) {
  out_.push_back({variable, value});
  variable->holds = PartOf(value);
  variable->bound_value = value;
  if (variable->holds != Part::kUnited || value->kind == NodeKind::kAnyval) return;

  if (const asn_variable* original = as<asn_variable>(value); original && !original->assigned) {
    // A renaming shares the parts of its original, so the quantity is not taken apart a second
    // time. An assigned original is left out, because its value may change after the copy.
    variable->bound_value = original->bound_value;
    variable->value_variable = original->value_variable;
    variable->unit_variable = original->unit_variable;
  } else if (!MatchApplyOf(asn_op_uv, value)) {
    // A result of asn_op_uv needs no part variables, as its operands are the parts already.
    BindParts(variable);
  }
}

// Taking a quantity apart where it arrives serves all its uses. The parts that none needs are
// dropped later.
void Normalizer::BindParts(asn_variable* variable) {
  // A split variable has its part variables from SplitUnitedVariable, and assignments elsewhere in
  // the tree refer to those, so they must not be replaced.
  if (!variable->split) {
    variable->value_variable = MakeVariable(Part::kValue, variable->source);
    variable->unit_variable = MakeVariable(Part::kUnit, variable->source);
    Adopt(variable->value_variable);
    Adopt(variable->unit_variable);
  }
  out_.push_back({variable->unit_variable, unit_part(variable)});
  out_.push_back({variable->value_variable, value_part(variable)});
}

}  // namespace rekon
