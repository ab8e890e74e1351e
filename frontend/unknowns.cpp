/*
 * Finds the names to solve for by walking the arguments of a call depth first, looking only at the
 * operands that can hold unknowns. Each new name goes on the front of the chain, so the chain runs
 * backwards until collectUnknownsOfList reverses it; unknownLambdas leaves it so. The set of seen
 * names makes each count once.
 */
#include "frontend/unknowns.h"

#include <cmath>

#include "frontend/pp_error.h"
#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "support/list.h"

namespace rekon {
namespace {

double dimension(const sAnyval* value) {
  // Rounds to the nearest whole number, 2.6 to 3. A dimension that is not a number counts as 0, so
  // such a matrix yields no unknowns.
  const auto* number = as<sComplex>(value);
  return number != nullptr ? std::trunc(number->data.rp + 0.5) : 0;
}

// The operands of a form that can hold unknowns: the first `count` of `cells`.
struct Operands {
  const sCons* cells = nullptr;
  // Counting down leaves infinity unchanged, so by default only the end of the chain stops the
  // walk.
  double count = INFINITY;
};

Operands operandsOf(sAnyval* form) {
  const sAnyval* head = headOf(form);
  if (!is<sIdentifier>(head)) return {};
  if (const auto matrix = MatrixForm::of(form)) {
    return {matrix->cells, dimension(matrix->rows) * dimension(matrix->columns)};
  }
  const sCons* cells = as<sList>(form)->_list->_tl;
  // Only what is subscripted can be an unknown; the names in its index are not.
  return is_named(head, subscript_STRING) ? Operands{cells, 1} : Operands{cells};
}

// Puts the new unknowns of `value` in front of `list`.
sCons* collectUnknowns(IovAllocator* alloc, sAnyval* value, sCons* list, NameSet& seen) {
  check_machine_stack();
  if (is<sComplex>(value) || is<sBigComplex>(value)) throw PPError("PPNumInPlaceOfUnknown");
  if (const auto* identifier = as<sIdentifier>(value)) {
    return seen.insert(identifier->name()) ? Cons::mk(alloc, value, list) : list;
  }
  for (auto [cell, count] = operandsOf(value); cell && count > 0; cell = cell->_tl, --count) {
    list = collectUnknowns(alloc, cell->_hd, list, seen);
  }
  return list;
}

}  // namespace

sCons* collectUnknownsOfList(IovAllocator* alloc, const sCons* arguments, NameSet& seen) {
  sCons* list = nullptr;
  for (sAnyval* argument : elements(arguments)) list = collectUnknowns(alloc, argument, list, seen);
  return list_nreverse(list);
}

sCons* unknownLambdas(IovAllocator* alloc, const sCons* arguments) {
  // One set serves all the arguments: for x and then (f x y), the lambdas take (x) and (y).
  NameSet seen;
  return list_map(alloc, arguments, [&](sAnyval* argument) {
    sCons* unknowns = collectUnknowns(alloc, argument, nullptr, seen);
    return sexp_build(alloc, "(-lambda %c %a)", unknowns, argument);
  });
}

}  // namespace rekon
