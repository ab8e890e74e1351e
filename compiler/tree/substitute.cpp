/*
 * Copies a callee's statements into the caller for one call. The parameters are assigned first,
 * then the body follows with fresh variables and labels, and each return becomes either the
 * resulting value or an assignment and a jump to a common end. The copier remembers what it has
 * copied, so every mention of a variable or label within one call leads to the same copy.
 */
#include "compiler/tree/substitute.h"

#include <algorithm>
#include <unordered_map>

#include "compiler/tree/normalize.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

class Copier {
 public:
  // `frames_` maps each function being copied to the one that owns the copies. The callee's own
  // variables thus become the caller's, while those of lambdas inside it go to the copied lambdas.
  Copier(const asn_lambda& callee, asn_lambda* caller, Site site)
      : frames_{{&callee, caller}}, site_(site) {}

  Statement Copy(Statement statement) {
    return {statement.target != nullptr ? Copy(statement.target) : nullptr, Copy(statement.value)};
  }

  asn_variable* Copy(asn_variable* variable) {
    const auto frame = frames_.find(variable->owner);
    if (frame == frames_.end()) return variable;  // It belongs to a function further out.
    asn*& copy = copies_[variable];
    if (copy == nullptr) {
      auto* fresh = new asn_variable(*variable);
      fresh->owner = frame->second;
      // The duplicate would otherwise keep links to what belongs to the callee's original
      // variable.
      fresh->bound_value = fresh->value_variable = fresh->unit_variable = nullptr;
      copy = fresh;
    }
    return as<asn_variable>(copy);
  }

 private:
  asn* Copy(asn* node) {
    if (asn_variable* variable = as<asn_variable>(node)) return Copy(variable);
    if (const asn_label* label = as<asn_label>(node)) {
      // A jump may be met before its label or after it; whichever comes first makes the copy that
      // both share.
      asn*& copy = copies_[label];
      return copy != nullptr ? copy : copy = new asn_label(*label);
    }
    if (const asn_apply* call = as<asn_apply>(node)) return Copy(*call);
    if (const asn_lambda* lambda = as<asn_lambda>(node)) return Copy(*lambda);
    // Other nodes, such as literals, are shared with the callee and not copied.
    return node;
  }

  asn_apply* Copy(const asn_apply& call) {
    auto* copy = new asn_apply(call);
    copy->head = Copy(call.head);
    // The copied list still points at the callee's nodes until each entry is replaced.
    for (asn*& argument : copy->args) argument = Copy(argument);
    if (copy->site.location == 0) copy->site.location = site_.location;
    // A guarded call makes the calls copied from its callee guarded too, except for uv.
    if (site_.guarded && !call.calls(asn_op_uv)) copy->site.guarded = true;
    return copy;
  }

  asn_lambda* Copy(const asn_lambda& lambda) {
    check_machine_stack();
    auto* copy = new asn_lambda(lambda);
    // This must come before the parameters and the code are copied: a variable whose owner is not
    // in `frames_` is taken for an outer one and would stay shared with the original.
    frames_.emplace(&lambda, copy);
    for (asn_variable*& parameter : copy->parameters) parameter = Copy(parameter);
    for (Statement& statement : copy->code) statement = Copy(statement);
    return copy;
  }

  std::unordered_map<const asn_lambda*, asn_lambda*> frames_;
  std::unordered_map<const asn*, asn*> copies_;
  Site site_;
};

asn_apply* AsReturn(Statement statement) { return MatchApplyOf(asn_op_return, statement.value); }

}  // namespace

asn* SubstituteCall(const asn_lambda& callee, const asn_apply& call, asn_lambda* caller,
                    Code& out) {
  Copier copier(callee, caller, call.site);
  const int fixed = callee.fixed_parameters();
  // The call must supply at least `fixed` arguments, as they are read without a check.
  for (int i = 0; i < fixed; ++i) out.push_back({copier.Copy(callee.parameters[i]), call.args[i]});
  if (callee.is_variadic()) {
    // With one fixed parameter and three arguments, the list holds the last two; with one argument
    // it is empty.
    out.push_back({copier.Copy(callee.parameters.back()),
                   MakeApply(&asn_op_mkList, {call.args.begin() + fixed, call.args.end()})});
  }

  // A single return at the very end needs no jump: its copy is taken off again and its operand is
  // the value. An earlier return as well makes the count 2 and leads to the general way below.
  if (AsReturn(callee.code.back()) && std::ranges::count_if(callee.code, AsReturn) == 1) {
    for (Statement statement : callee.code) out.push_back(copier.Copy(statement));
    asn* value = AsReturn(out.back())->args[0];
    out.pop_back();
    return value;
  }

  // The returns meet in a variable, as the branches of a conditional do.
  asn_variable* result = MakeVariable();
  asn_label* end = MakeLabel();
  SplitUnitedVariable(result);
  Normalizer normalizer(caller, out, call.site);
  normalizer.Adopt(result);
  for (Statement original : callee.code) {
    const Statement statement = copier.Copy(original);
    if (const asn_apply* exit = AsReturn(statement)) {
      // The value is stored before the jump, since nothing after the branch runs on this path.
      normalizer.NormalizeStatement(MakeBody({MakeSetf(result, exit->args[0]), MakeBranch(end)}));
    } else {
      out.push_back(statement);
    }
  }
  // The label goes after all the copied statements, so every exit arrives there with `result` set.
  return normalizer.normalize(MakeBody({end, result}));
}

}  // namespace rekon
