#include "compiler/source/scopes.h"

#include <utility>

#include "platform/values/forms.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "support/list.h"

namespace rekon {

Scopes::Block::~Block() {
  if (latest_ == nullptr) return;
  Binding* oldest = latest_;
  for (Binding* binding = latest_; binding != nullptr; binding = binding->older) {
    *binding->innermost = binding->hidden;
    oldest = binding;
  }
  oldest->older = std::exchange(scopes_.spare_, latest_);
}

Scopes::Binding* Scopes::Block::push(const sIdentifier* name) {
  const char* text = text_of(name);
  Binding** innermost = scopes_.innermost_.find(text);
  if (innermost == nullptr) innermost = scopes_.innermost_.insert(text, nullptr);
  Binding* hidden = *innermost;
  Binding* binding = scopes_.new_binding();
  *binding = {nullptr, scopes_.function_, innermost, hidden, latest_};
  return *innermost = latest_ = binding;
}

sIdentifier* Scopes::Block::bind(const sIdentifier* name) {
  return push(name)->variable = scopes_.new_variable(name);
}

Scopes::Function::Function(Scopes& scopes)
    : Block(scopes), enclosing_(std::exchange(scopes.function_, this)), locals_(scopes.alloc_) {}

sAnyval* Scopes::Function::enclose(sAnyval* body) const {
  if (carried_in_ == nullptr) return body;
  return aLet::mk(scopes_.alloc_, carried_in_, body, list_length(carried_in_) + 1);
}

Scopes::Loop::Loop(Scopes& scopes, std::initializer_list<const sAnyval*> source)
    : was_in_loop_(scopes.function_->in_loop_) {
  if (std::exchange(scopes.function_->in_loop_, true)) return;  // Already seen with the outer loop.
  for (const sAnyval* part : source) scopes.expect_assignments(part);
}

void Scopes::expect_assignments(const sAnyval* source) {
  check_machine_stack();
  if (const auto* pair = as<sPair>(source)) {
    expect_assignments(pair->_first);
    expect_assignments(pair->_second);
  } else if (const auto* list = as<sList>(source)) {
    const sAnyval* head = list_nth(list->_list, 0);
    if (is_named(head, lambda_STRING)) return;
    if (is_named(head, localassign_STRING)) {
      const sIdentifier* name = assigned_name(list_nth(list->_list, 1));
      if (name != nullptr && binding_of(name) == nullptr) function_->push(name);
    }
    for (const sAnyval* element : elements(list->_list)) expect_assignments(element);
  }
}

sIdentifier* Scopes::ScopeFind(const sIdentifier* name) const {
  const Binding* binding = binding_of(name);
  return binding != nullptr ? binding->variable : nullptr;
}

sIdentifier* Scopes::AddLocal(const sIdentifier* name) {
  if (sIdentifier* variable = ScopeFind(name)) return variable;
  sIdentifier* local = function_->bind(name);
  if (making_code_) function_->locals_.append(local);
  return local;
}

sAnyval* Scopes::read_from_outside(const sIdentifier* name, sAnyval* outside_value) {
  Binding* expected = binding_of(name);
  if (expected == nullptr) return outside_value;
  expected->variable = new_variable(name);
  if (!making_code_) return expected->variable;
  sDefn* start = Defn::mk(alloc_, expected->variable, expected->variable);
  start->_compiled_value = outside_value;
  expected->function->carried_in_ = Defns::mk(alloc_, start, expected->function->carried_in_);
  return expected->variable;
}

Scopes::Binding* Scopes::binding_of(const sIdentifier* name) const {
  Binding* const* place = innermost_.find(text_of(name));
  return place != nullptr ? *place : nullptr;
}

sIdentifier* Scopes::new_variable(const sIdentifier* name) const {
  // Without code, the variable is never seen outside, and nothing writes to it.
  if (!making_code_) return const_cast<sIdentifier*>(name);
  return aIdentifier::mk(alloc_, name->_name, name->_error);
}

Scopes::Binding* Scopes::new_binding() {
  if (Binding* spare = spare_) {
    spare_ = spare->older;
    return spare;
  }
  if (records_used_ < std::size(records_)) return &records_[records_used_++];
  return gc_new<Binding>(alloc_);
}

const sIdentifier* assigned_name(const sAnyval* target) {
  while (const auto* list = as<sList>(target)) {
    const sAnyval* head = list_nth(list->_list, 0);
    if (!is_named(head, subscript_STRING) && !is_named(head, colref_STRING)) return nullptr;
    target = list_nth(list->_list, 1);
  }
  return as<sIdentifier>(target);
}

}  // namespace rekon
