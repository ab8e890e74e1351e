// Reading an instruction's operand words.
#pragma once

#include "runtime/opcodes.h"

namespace rekon {

// Where the variable that `word` names lives; null when it is no local Id.
inline const sLocalDef* LocalOf(Operand word) {
  const auto* identifier = as<sIdentifier>(word.value());
  const bool local = identifier != nullptr && identifier->_idtype == kIdentifierLocal;
  return local ? &identifier->_local : nullptr;
}

// The built-in that a call runs; null for an operator.
inline const sFunction* BuiltInOf(const sOpCode& call) {
  return as<sFunction>(call.Params[2].value());
}

// Whether the arguments of a call or an application are a List in operand 1.
inline bool ListsArguments(const sOpCode& call) {
  return IsApply(OpcodeOf(call)) || call.func.count > 2;
}

// Calls `visit(index, word)` for each argument of a call or an application.
template <class Visit>
void ForEachArgument(const sOpCode& call, Visit visit) {
  const bool listed = ListsArguments(call);
  const auto* list = listed ? as<sList>(call.Params[0].value()) : nullptr;
  const sCons* cell = list != nullptr ? list->_list : nullptr;
  for (int i = 0; i < call.func.count; ++i) {
    visit(i, !listed ? call.Params[i] : cell != nullptr ? Operand(cell->_hd) : Operand());
    if (cell != nullptr) cell = cell->_tl;
  }
}

// Runs the entry of `function`, whose arity the arguments fit.
inline sAnyval* CallEntry(const sFunction& function, UfxCallContext* context,
                          std::span<sAnyval* const> arguments) {
  const UfxEntry entry = function.data.Execute;
  return function._arity == 0 ? entry.call_variadic(context, arguments)
                              : entry.call_fixed(context, arguments);
}

// What is wrong with giving `count` arguments to a function that takes `arity`.
inline const char* ArityMessage(int count, int arity) {
  return count < arity ? "too few arguments" : "too many arguments";
}

}  // namespace rekon
