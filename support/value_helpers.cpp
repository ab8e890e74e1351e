/*
 * Compares values, tests them for falsehood, and turns a compute request into the expression it
 * stands for.
 */
#include "support/value_helpers.h"

#include <strings.h>

#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "support/list.h"

namespace rekon {
namespace {

bool chains_equal(const sCons* a, const sCons* b) {
  // Lists inside lists recurse through values_equal, so the stack is checked once per level; a
  // long flat list is only a loop.
  check_machine_stack();
  for (; a != nullptr && b != nullptr; a = a->_tl, b = b->_tl) {
    if (!values_equal(a->_hd, b->_hd)) return false;
  }
  // At least one chain has ended here, so the pointers are equal only when both have, that is,
  // when the lengths agree.
  return a == b;
}

}  // namespace

bool values_equal(const sAnyval* a, const sAnyval* b) {
  if (a == b) return true;
  // Equal types let the cases below cast both sides after testing one tag.
  if (a == nullptr || b == nullptr || a->type != b->type) return false;
  switch (a->type) {
    case List:
      return chains_equal(as<sList>(a)->_list, as<sList>(b)->_list);
    case Id:
      return as<sIdentifier>(a)->name() == as<sIdentifier>(b)->name();
    case Str:
      return as<sString>(a)->text() == as<sString>(b)->text();
    case Num:
      return as<sComplex>(a)->data == as<sComplex>(b)->data;
    case Unit:
      return as<sUnit>(a)->_powers == as<sUnit>(b)->_powers;
    default:
      return false;
  }
}

bool value_is_false(const sAnyval* value) {
  if (is_bare_zero(value)) return true;
  const auto* symbolic = as<sSymbolicExpression>(value);
  return symbolic != nullptr && strcasecmp(symbolic->data.val, "false") == 0;
}

sAnyval* request_to_expr(const srkComputeRequest* request, IovAllocator* alloc) {
  switch (request->_compute_request_type) {
    case _Placeholder:
      return placeholder_sUnIdent;
    case _Eval:
      return request->_anyval;
    case _unit_modify:
      return request->_unit_value;
    case _Define:
      if (const sDefn* defn = request->_defn) {
        sAnyval* head = request->_should_optimize ? opt_define_sUnIdent : define_sUnIdent;
        // Builds the list of head, left side and source value. A definition without its content
        // drops out of the switch to the null below.
        return aList::mk(alloc, make_list(alloc, head, defn->_lhs, defn->_source_value));
      }
  }
  return nullptr;
}

}  // namespace rekon
