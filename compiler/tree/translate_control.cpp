// Sequences, conditionals, traps, and the ways out of them.
#include <utility>

#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/translate_context.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

bool IsAbsent(sAnyval* otherwise) {
  const sEvalLiteral* quoted = as<sEvalLiteral>(otherwise);
  return is_named(quoted != nullptr ? quoted->_expression : otherwise, not_available_STRING);
}

// `statements`, then clearing the innermost `traps` traps, then `exit`.
asn_body* ClearTraps(asn_list statements, int traps, asn* exit) {
  for (; traps > 0; --traps) {
    asn_label* next = MakeLabel();
    statements.insert(statements.end(), {MakeApply(&asn_op_clr_trap, {next}), next});
  }
  statements.push_back(exit);
  return MakeBody(std::move(statements));
}

}  // namespace

// A break outside any loop leaves the function.
asn* TranslateContext::TranslateBody(sAnyval* body) const {
  ExitScope whole;
  TranslateContext inside = *this;
  inside.scope = &whole;
  asn* node = inside.TranslateNode(body);
  if (whole.variable == nullptr && whole.exit == nullptr) return node;
  asn_variable* result = whole.exit_variable();
  asn* assignment = MakeSetf(result, node);
  return MakeBody({MakeLet(result, MakeLiteral(not_available_sUnIdent)), assignment,
                   whole.exit_label(), result});
}

// Last to first, because a statement says whether the value of the one before it is needed.
asn* TranslateContext::TranslateSequence(const sCons* forms) const {
  std::vector<sAnyval*> in_order;
  for (sAnyval* form : elements(forms)) in_order.push_back(form);
  if (in_order.empty()) return MakeLiteral(sComplexZero);

  const bool needed_outside = std::exchange(scope->value_needed, false);
  asn_list statements(in_order.size());
  for (std::size_t i = in_order.size(); i-- > 0;) {
    const bool needed = std::exchange(scope->value_needed, false);
    statements[i] = TranslateNode(in_order[i]);
    if (needed) statements[i] = MakeSetf(scope->exit_variable(), statements[i]);
  }
  scope->value_needed |= needed_outside;
  return MakeBody(std::move(statements));
}

asn* TranslateContext::TranslateOtherwise(sAnyval* otherwise) const {
  if (!IsAbsent(otherwise)) return TranslateNode(otherwise);
  scope->value_needed = true;
  return scope->exit_variable();
}

asn* TranslateContext::TranslateIf(sAnyval* condition, sAnyval* then_value,
                                   sAnyval* else_value) const {
  asn* test = TranslateNode(condition);
  asn* then_node = TranslateNode(then_value);
  return MakeIf(test, then_node, TranslateOtherwise(else_value));
}

// Every condition is tested, and the last that holds gives the value.
asn* TranslateContext::TranslateIfBlock(const sIfBlock& form) const {
  for (sAnyval* equation : elements(form._equations)) {
    if (!is<sPair>(equation)) ThrowCompileError("Bad if");
  }
  if (form._equations == nullptr) return TranslateNode(form._otherwise);
  if (form._equations->_tl == nullptr) {
    const sPair* only = as<sPair>(form._equations->_hd);
    return TranslateIf(only->_second, only->_first, form._otherwise);
  }

  // Whether a clause has applied is kept beside its value: it may itself be "not available".
  asn_variable* result = MakeVariable();
  asn_variable* applied = MakeVariable(Part::kValue);
  asn_list statements{MakeLet(result, MakeLiteral(sComplexZero)),
                      MakeLet(applied, MakeLiteral(sComplexZero))};
  for (sAnyval* equation : elements(form._equations)) {
    asn* test = TranslateNode(as<sPair>(equation)->_second);
    asn* value = TranslateNode(as<sPair>(equation)->_first);
    asn_label* skip = MakeLabel();
    statements.insert(statements.end(), {MakeApply(&asn_op_branch_if_not, {skip, value_part(test)}),
                                         MakeSetf(result, value),
                                         MakeVarSetf(applied, MakeLiteral(sComplexOne)), skip});
  }
  statements.push_back(MakeIf(applied, result, TranslateOtherwise(form._otherwise)));
  return MakeBody(std::move(statements));
}

asn* TranslateContext::TranslateOnError(const sOnError& form) const {
  TranslateContext region = *this;
  region.guarded = true;
  ++region.traps;
  asn_variable* result = MakeVariable();
  asn_label* handler = MakeLabel();
  asn_label* end = MakeLabel();
  return MakeBody({
      MakeLet(result, MakeLiteral(not_available_sUnIdent)),
      MakeApply(&asn_op_set_trap, {handler}),
      MakeSetf(result, region.TranslateNode(form._default)),
      MakeApply(&asn_op_clr_trap, {end}),
      handler,
      MakeSetf(result, TranslateNode(form._onerror)),
      end,
      result,
  });
}

asn* TranslateContext::TranslateReturn(sAnyval* value) const {
  function->returns = true;
  return Leave(nullptr, nullptr, TranslateNode(value));
}

asn* TranslateContext::TranslateBreak() const {
  scope->value_needed = true;
  return Leave(scope, scope->exit_label(), MakeLiteral(sComplexZero));
}

asn* TranslateContext::TranslateContinue() const {
  if (!scope->is_loop) ThrowCompileError("continue in illegal context");
  scope->value_needed = true;
  return Leave(scope, scope->continue_label(), MakeLiteral(sComplexZero));
}

asn* TranslateContext::Leave(const ExitScope* left, asn_label* target, asn* value) const {
  asn_variable* result = MakeVariable();
  asn_body* node =
      ClearTraps({MakeLet(result, value)}, traps - (left != nullptr ? left->traps_outside : 0),
                 left != nullptr ? MakeBranch(target) : MakeApply(&asn_op_return, {result}));
  translation->exits.push_back({function, left, target, value, traps, node});
  return node;
}

// An exit that leads out of `tree` raises a flag and returns, and is taken up again after the call.
// The value comes out in a variable, because "not available" cannot be returned.
asn* TranslateContext::InOwnFrame(asn* tree, std::size_t first_exit) const {
  asn* zero = MakeLiteral(sComplexZero);
  asn_variable* result = MakeVariable();
  auto* frame = new asn_lambda;
  frame->units_off = function->units_off;
  frame->body = MakeBody({MakeSetf(result, tree), zero});
  ++function->inner_lambdas;

  std::vector<Exit>& all = translation->exits;
  const std::vector<Exit> exits(all.begin() + first_exit, all.end());
  all.resize(first_exit);

  asn_list before{MakeLet(result, zero)}, after;
  for (const Exit& exit : exits) {
    if (exit.function != function || (exit.scope != nullptr && exit.scope != scope)) continue;
    asn_variable* taken = MakeVariable(Part::kValue);
    before.push_back(MakeLet(taken, zero));
    *exit.node =
        *ClearTraps({MakeSetf(result, exit.value), MakeVarSetf(taken, MakeLiteral(sComplexOne))},
                    exit.traps - traps, MakeApply(&asn_op_return, {zero}));
    after.push_back(MakeIf(taken, Leave(exit.scope, exit.target, result), zero));
  }
  before.push_back(MakeApply(frame, {}, {0, guarded}));
  after.push_back(result);
  return MakeBody({MakeBody(std::move(before)), MakeBody(std::move(after))});
}

}  // namespace rekon
