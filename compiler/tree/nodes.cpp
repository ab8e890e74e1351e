/*
 * Makes the nodes for assignments and conditionals, splits assigned variables into their parts,
 * hands out marks for walks and compares atoms.
 */
#include "compiler/tree/nodes.h"

#include <cstring>
#include <utility>

#include "platform/values/units.h"

namespace rekon {

std::uint64_t NewMark() {
  // The first mark is 1, because a new variable bears 0.
  static std::uint64_t last = 0;
  return ++last;
}

void SplitUnitedVariable(asn_variable* variable) {
  // Later assignments find the variable split already and keep writing to the same two part
  // variables.
  if (std::exchange(variable->split, true)) return;
  variable->value_variable = MakeVariable(Part::kValue, variable->source);
  variable->unit_variable = MakeVariable(Part::kUnit, variable->source);
  variable->value_variable->assigned = variable->unit_variable->assigned = true;
}

asn_setf* MakeSetf(asn_variable* target, asn* value) {
  SplitUnitedVariable(target);
  return new asn_setf{{}, target, value};
}

asn_setf* MakeVarSetf(asn_variable* target, asn* value) {
  target->assigned = true;
  return new asn_setf{{}, target, value};
}

asn_if* MakeIf(asn* condition, asn* then_value, asn* else_value) {
  return new asn_if{{}, condition, then_value, else_value};
}

bool SameAtom(asn* a, asn* b) {
  if (a == b) return true;
  if (a->kind != b->kind) return false;
  if (const asn_function* function = as<asn_function>(a)) {
    // Functions in separate nodes match only once both records are loaded; until then the answer
    // is false.
    return function->record != nullptr && as<asn_function>(b)->record != nullptr &&
           function->external_name == as<asn_function>(b)->external_name &&
           function->record->data.Execute == as<asn_function>(b)->record->data.Execute;
  }
  if (a->kind != NodeKind::kAnyval) return false;
  if (sComplex* x = LiteralOf<sComplex>(a), *y = LiteralOf<sComplex>(b); x && y) {
    // Comparing bits also makes a NaN equal to itself, which == would not.
    return std::memcmp(&x->data, &y->data, sizeof x->data) == 0;  // Tells the two zeros apart.
  }
  if (sUnit* x = LiteralOf<sUnit>(a), *y = LiteralOf<sUnit>(b); x && y) {
    return x->_powers == y->_powers && unit_is_of_zero(x) == unit_is_of_zero(y);
  }
  // Other constants match by identity alone, so two matrices with equal elements count as
  // different.
  return as<asn_anyval>(a)->value == as<asn_anyval>(b)->value;
}

}  // namespace rekon
