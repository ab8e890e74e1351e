#include "frontend/local_names.h"

#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "support/list.h"

namespace rekon {
namespace {

const sCons* cellsOf(const sAnyval* form) {
  const auto* list = as<sList>(form);
  return list != nullptr ? list->_list : nullptr;
}

sAnyval* elementOf(const sAnyval* form, int index) { return list_nth(cellsOf(form), index); }

// The index of a sum or a product; null for any other form.
sAnyval* indexOf(sAnyval* form) {
  if (!is_named(headOf(form), sum_op_STRING) && !is_named(headOf(form), prod_op_STRING)) {
    return nullptr;
  }
  sAnyval* range = elementOf(form, 1);  // A name, or (-range (-EQUALS index first) ...).
  return is<sList>(range) ? elementOf(elementOf(range, 1), 1) : range;
}

// Follows the scopes of a region in the compiler's order, and stops at the place.
class ScopeSearch {
 public:
  ScopeSearch(IovAllocator* alloc, const sAnyval* place) : alloc_(alloc), place_(place) {}

  sCons* locals() const { return locals_; }

  bool reaches(sAnyval* form) {
    check_machine_stack();
    if (form == place_) return true;
    if (auto* clause = as<sPair>(form)) return reaches(clause->_second) || reaches(clause->_first);

    const sAnyval* head = headOf(form);
    const bool is_let = is_named(head, let_STRING);
    sCons* const outer = locals_;
    if (is_let) {
      for (sAnyval* binding : elements(cellsOf(elementOf(form, 1)))) {
        if (reaches(elementOf(binding, 1))) return true;
        bind(headOf(binding));
      }
    }
    int index = 0;
    for (sAnyval* part : elements(cellsOf(form))) {
      if (!(is_let && index == 1) && reaches(part)) return true;
      bind(boundAfter(form, index++));
    }
    if (is_let || is_named(head, lambda_STRING) || indexOf(form) != nullptr) locals_ = outer;
    return false;
  }

 private:
  // The name that the elements of `form` after number `index` see, if it is a new one.
  static sAnyval* boundAfter(sAnyval* form, int index) {
    if (index == 1) return indexOf(form);
    const sAnyval* head = headOf(form);
    if (index != 2 || !(is_named(head, for_STRING) || is_named(head, localassign_STRING))) {
      return nullptr;
    }
    sAnyval* target = elementOf(form, 1);
    while (is<sList>(target)) target = elementOf(target, 1);  // From a part to its array.
    return target;
  }

  void bind(sAnyval* name) {
    if (is<sIdentifier>(name)) locals_ = Cons::mk(alloc_, name, locals_);
  }

  IovAllocator* alloc_;
  const sAnyval* place_;
  sCons* locals_ = nullptr;
};

}  // namespace

bool rebinds(sAnyval* form, std::string_view name) {
  const bool is_let = is_named(headOf(form), let_STRING);
  if (!is_let && !is_named(headOf(form), lambda_STRING)) return is_named(indexOf(form), name);
  // In both, the names come last before the body.
  for (sAnyval* entry : elements(cellsOf(elementOf(form, list_length(cellsOf(form)) - 2)))) {
    if (is_named(is_let ? headOf(entry) : entry, name)) return true;
  }
  return false;
}

sCons* localsAt(IovAllocator* alloc, sAnyval* region, const sAnyval* place) {
  ScopeSearch search(alloc, place);
  return search.reaches(region) ? search.locals() : nullptr;
}

}  // namespace rekon
