// For, while, sums and products.
#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/translate_context.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

void RequireComplete(sAnyval* form) {
  if (!is_named(form, placeholder_STRING)) return;
  ThrowCompileError("incomplete expression", as<sIdentifier>(form)->_error);
}

asn_label* MakeLoopLabel() {
  asn_label* label = MakeLabel();
  label->heads_loop = true;
  return label;
}

// A loop that is entered after `entry` and repeated by `tail`, a jump to `head`. Its value is that
// of the last turn.
asn* TranslateLoopBody(ExitScope& loop, asn* initial, asn* entry, asn_label* head, asn* body,
                       asn* tail) {
  asn_variable* result = loop.exit_variable();
  asn* turn = MakeSetf(result, body);
  return MakeBody({MakeLet(result, initial), entry, head, turn, loop.continue_label(), tail,
                   loop.exit_label(), result});
}

bool MakesRange(asn* node) {
  const asn_apply* call = as<asn_apply>(node);
  const auto* head = call != nullptr ? as<asn_stdcall_function>(call->head) : nullptr;
  return head != nullptr && !call->vectorize && head->record->name() == mkRange_STRING;
}

struct RangeLoop {
  asn* collection;
  bool range_required;
  asn* initial;
  Site site;

  // `make_body` is given the tree of the current element.
  template <class MakeTurn>
  asn* Translate(ExitScope& loop, MakeTurn make_body) const {
    // A range gives plain numbers. The cells of a matrix may have units of their own.
    const bool plain = range_required || MakesRange(collection);
    asn_variable* whole = MakeVariable();
    asn_variable* iterator = MakeVariable();
    asn_variable* current = MakeVariable(plain ? Part::kValue : Part::kUnited);
    asn_label* head = MakeLoopLabel();

    asn_list iterated{value_part(whole)};
    if (range_required) iterated.push_back(MakeLiteral(sComplexOne));
    asn* entry = MakeBody({MakeLet(whole, collection),
                           MakeLet(iterator, MakeApply(&asn_op_iterator, iterated, site)),
                           MakeLet(current, MakeApply(&asn_op_FirstOf, {iterator}, site))});
    asn* body = make_body(MakeScaledElement(unit_part(whole), current));
    asn* tail = MakeVarSetf(current, MakeApply(&asn_op_iterate, {head, iterator}, site));
    return TranslateLoopBody(loop, initial, entry, head, body, tail);
  }
};

}  // namespace

TranslateContext TranslateContext::InLoop(ExitScope& loop) const {
  loop = {.is_loop = true, .traps_outside = traps};
  TranslateContext inside = *this;
  inside.scope = &loop;
  inside.vectorize = false;
  inside.repeated = true;
  return inside;
}

asn* TranslateContext::TranslateFor(const sFor& form) const {
  asn_variable* variable =
      is<sIdentifier>(form._variable) ? as<asn_variable>(TranslateNode(form._variable)) : nullptr;
  if (variable == nullptr) ThrowCompileError("bad iteration variable");
  RequireComplete(form._range);
  RequireComplete(form._body);

  ExitScope loop;
  const TranslateContext inside = InLoop(loop);
  const RangeLoop range{TranslateNode(form._range),
                        false,
                        MakeLiteral(not_available_sUnIdent),
                        {variable->source->_error}};
  return range.Translate(loop, [&](asn* element) {
    return MakeBody({MakeSetf(variable, element), inside.TranslateNode(form._body)});
  });
}

// A loop that never runs yields the value of the statement before it.
asn* TranslateContext::TranslateWhile(const sWhile& form) const {
  RequireComplete(form._test);
  RequireComplete(form._body);
  ExitScope loop;
  asn* body = InLoop(loop).TranslateNode(form._body);
  TranslateContext testing = *this;
  testing.repeated = true;
  const auto test = [&](asn_operator& jump, asn_label* target) {
    return MakeApply(&jump, {target, value_part(testing.TranslateNode(form._test))});
  };

  asn_label* head = MakeLoopLabel();
  const int loops_before = ++translation->while_loops;
  asn* entry = test(asn_op_branch_if_not, loop.exit_label());
  scope->value_needed = true;
  // With the test before the loop and again at its end, a turn takes a single jump. But loops in
  // one another's tests would double the code at each level.
  if (translation->while_loops == loops_before) {
    asn* tail = test(asn_op_branch_if, head);
    return TranslateLoopBody(loop, scope->exit_variable(), entry, head, body, tail);
  }
  return TranslateLoopBody(loop, scope->exit_variable(), MakeLiteral(sComplexZero), head,
                           MakeBody({entry, body}), MakeBranch(head));
}

asn* TranslateContext::TranslateAccumulation(asn_operator& combine, sAnyval* neutral, asn* range,
                                             sAnyval* term, LocationTag location) const {
  ExitScope loop;
  const TranslateContext inside = InLoop(loop);
  const RangeLoop over{range, true, MakeLiteral(neutral), {location}};
  return over.Translate(loop, [&](asn* index) {
    asn_variable* value = MakeVariable();
    return MakeBody({MakeLet(value, inside.Apply(inside.TranslateNode(term), {index}, location)),
                     inside.ApplyBuiltIn(combine, {loop.exit_variable(), value}, location)});
  });
}

}  // namespace rekon
