/*
 * Turns a request into at most two actions, posted together in the engine's table at the node's
 * position, and reads the value back from there. The unit takes a separate path: it becomes the
 * request of a mirror node, and the node's value is divided by the mirror's when someone asks for
 * it. Each side holds the other by handle, so a deleted partner is found missing instead of
 * dangling.
 */
#include "engine/request_node.h"

#include <algorithm>

#include "engine/compile_action.h"
#include "engine/core_compute_eng.h"
#include "engine/definition_rewriting.h"
#include "engine/left_side.h"
#include "platform/values/forms.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "platform/values/units.h"
#include "support/sexp.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

// Each form is (KEYWORD LHS RHS), and either operand may be missing.
struct DefinitionForm {
  std::string_view keyword;
  bool has_twin;  // The names are defined for the other mode of evaluation too.
  bool optimize;
};

constexpr DefinitionForm kDefinitionForms[] = {
    {"-DEFINE", true, false},
    {"-OPT_DEFINE", true, true},
    {"-SINGLE_DEFINE", false, false},
};

sAnyval* or_placeholder(sAnyval* operand) {
  return operand != nullptr ? operand : placeholder_sUnIdent;
}

bool is_pending(const sAnyval* value) {
  return is<sString>(value) && as<sString>(value)->text() == kPending;
}

// The form of `keyword`; every keyword of the table is asked for.
const DefinitionForm& definition_form(std::string_view keyword) {
  return *std::ranges::find(kDefinitionForms, keyword, &DefinitionForm::keyword);
}

// A bare unit stands for one of it.
sAnyval* PairWithUnit(IovAllocator* alloc, sAnyval* value) {
  return is<sUnit>(value) ? aPair::mk(alloc, sComplexOne, value) : value;
}

}  // namespace

// Most nodes have neither, and handle 0 names no node: that needs no search.
RKNode* RKNode::unit_mirror() const {
  return unit_mirror_ != kNoRequest ? owner_.NodeFromHandle(unit_mirror_) : nullptr;
}
RKNode* RKNode::mirrored() const {
  return mirrored_ != kNoRequest ? owner_.NodeFromHandle(mirrored_) : nullptr;
}

void RKNode::SetRequest(srkComputeRequest* request) {
  // A change of unit leaves the node's own actions posted, so its value need not be computed
  // again.
  if (modifies_unit(request)) return SetUnit(request->_unit_value);
  Postings postings;
  try {
    // A definition, which most requests are, is posted from its sides as the request holds them,
    // without the expression of its form.
    const sDefn* defn =
        request != nullptr && request->_compute_request_type == _Define ? request->_defn : nullptr;
    if (defn != nullptr) {
      check_machine_stack();
      const DefinitionForm& form =
          definition_form(request->_should_optimize ? opt_define_STRING : define_STRING);
      PostDefinition(postings, or_placeholder(defn->_lhs), or_placeholder(defn->_source_value),
                     form.has_twin, form.optimize);
    } else if (request != nullptr) {
      SetDefinition(request_to_expr(request, owner_.allocator()), postings);
    }
  } catch (...) {
    owner_.table().remove(this);  // The old request goes all the same.
    throw;
  }
  // A null request arrives here with a count of 0, which replaces the old actions by none.
  owner_.table().replace(this, std::span(postings.items).first(postings.count));
}

// The placeholder as unit deletes the mirror. Any other unit reuses the mirror or makes one,
// linked both ways before its request is set.
void RKNode::SetUnit(sAnyval* unit) {
  RKNode* mirror = unit_mirror();
  if (is_named(unit, placeholder_STRING)) {
    if (mirror != nullptr) owner_.DeleteNode(*mirror);
  } else {
    if (mirror == nullptr) {
      mirror = &owner_.requests().insert(owner_, RequestList::kBefore, this);
      mirror->mirrored_ = handle_;
      unit_mirror_ = mirror->handle();
    }
    mirror->SetRequest(rkComputeRequest::mk(owner_.allocator(), _Eval, unit));
  }
  // The node's actions are the same, but what a client sees is divided by the unit, so it is
  // stale.
  Invalidated();
}

void RKNode::SetDefinition(sAnyval* expression, Postings& postings) {
  if (expression == nullptr || is_word(expression, placeholder_STRING)) return;
  const auto* list = as<sList>(expression);
  if (list != nullptr && list->_list != nullptr) {  // An empty list is no form.
    check_machine_stack();
    const sCons* operands = list->_list->_tl;
    // With too many operands, as in (-DEFINE x 1 2), the list is no definition and is posted whole
    // as an expression. With too few, as in (-DEFINE x), the placeholder fills the gap.
    const bool at_most_two =
        operands == nullptr || operands->_tl == nullptr || operands->_tl->_tl == nullptr;
    for (const auto& form : kDefinitionForms) {
      if (!at_most_two || !is_word(list->_list->_hd, form.keyword)) continue;
      sAnyval* lhs = or_placeholder(operands != nullptr ? operands->_hd : nullptr);
      sAnyval* rhs = or_placeholder(
          operands != nullptr && operands->_tl != nullptr ? operands->_tl->_hd : nullptr);
      return PostDefinition(postings, lhs, rhs, form.has_twin, form.optimize);
    }
  }
  PostAction(postings, nullptr, expression, true, false);
}

void RKNode::PostDefinition(Postings& postings, sAnyval* lhs, sAnyval* rhs, bool has_twin,
                            bool optimize) {
  PostAction(postings, lhs, rhs, true, optimize);
  if (!has_twin) return;
  // The second action compiles the operand found inside the right side, if there is one. Otherwise
  // it is a twin made from both sides.
  sAnyval* numeric = symbolic_operand(rhs);
  if (numeric != nullptr) return PostAction(postings, lhs, numeric, false, optimize);
  Action* twin = make_symbolic_twin(owner_.action_context(), lhs, rhs, optimize);
  postings.items.at(postings.count++) = {twin, false};
}

void RKNode::PostAction(Postings& postings, sAnyval* lhs, sAnyval* rhs, bool front, bool optimize) {
  Action* action = make_compile_action(owner_.action_context(), lhs, rhs, optimize);
  postings.items.at(postings.count++) = {action, front};
}

sAnyval* RKNode::GetValue() {
  if (owner_.table().cached_value_at(this) == nullptr) return nullptr;
  // During a computation, asking for a unit that is not cached queues the question and yields the
  // pending text, which must not be used as a divisor. At other times the unit is computed on the
  // spot.
  return owner_.is_computing() && is_pending(UnitValue()) ? nullptr : ValueWithoutUnits();
}

sAnyval* RKNode::ValueWithoutUnits() {
  sAnyval* value = owner_.table().value_at(this);
  // Texts and errors carry no unit, so they are returned undivided and the mirror is not asked.
  if (is<sString>(value) || is<sError>(value)) return value;
  sAnyval* unit = UnitValue();
  if (value == nullptr) return nullptr;
  IovAllocator* alloc = owner_.allocator();
  return DivideOutUnits(alloc, PairWithUnit(alloc, value), PairWithUnit(alloc, unit));
}

sAnyval* RKNode::UnitValue() {
  sAnyval* unit = nullptr;
  if (unit_mirror() != nullptr) owner_.getValue(unit_mirror_, &unit);
  // Without a mirror, or when the mirror has no value, the divisor is one.
  return unit != nullptr ? unit : sComplexOne;
}

bool RKNode::Precedes(const Position* other) const {
  // Null stands for the place after the last node, so every node precedes it.
  return other == nullptr || is_before(static_cast<const RKNode*>(other));
}

void RKNode::BeginUse() {
  // Uses nest, and the engine hears only of the change from 0 to 1 here and from 1 to 0 in EndUse,
  // so the calls must balance.
  if (use_count_++ == 0) owner_.BeginNodeComputation(*this);
}

Environment* RKNode::Environment() { return owner_.ActiveEnvironment(*this); }

Environment* RKNode::view() {
  if (!has_view_) {
    view_ = owner_.ViewFrom(*this);
    // Set after the view is made, so that if making it throws, the next call tries again.
    has_view_ = true;
  }
  return &view_;
}

void RKNode::EndUse() {
  if (--use_count_ == 0) owner_.EndNodeComputation(*this);
}

void RKNode::Invalidated() {
  owner_.NoteStale(handle_);
  // A mirror's value is the divisor of its node's, so the node goes stale with it.
  if (mirrored_ != kNoRequest) owner_.NoteStale(mirrored_);
}

bool RKNode::IsBuiltIn() const {
  // The anchor is a node of the same list.
  const auto* anchor = static_cast<const RKNode*>(owner_.requests().anchor());
  // Built-ins run from the head through the anchor. With A, B, C and B as the anchor, A and B are
  // built in and C is not.
  return anchor != nullptr && !anchor->is_before(this);
}

}  // namespace rekon
