// Ways to look at normalised code that every pass shares.
#pragma once

#include <cstdint>
#include <utility>

#include "compiler/tree/nodes.h"
#include "platform/values/machine_stack.h"

namespace rekon {

// Calls `visit` with a reference to each atom that the statement reads.
template <class Visit>
void ForEachOperand(Statement& statement, Visit visit) {
  if (asn_apply* call = as<asn_apply>(statement.value)) {
    visit(call->head);
    for (asn*& argument : call->args) visit(argument);
  } else if (statement.value->is_atom()) {
    visit(statement.value);
  }
}

// Calls `visit` with each variable that the statement reads or captures.
template <class Visit>
void ForEachUse(Statement statement, Visit visit) {
  if (const asn_lambda* lambda = as<asn_lambda>(statement.value)) {
    for (asn_variable* variable : lambda->free_variables) visit(variable);
  }
  ForEachOperand(statement, [&](asn* operand) {
    if (asn_variable* variable = as<asn_variable>(operand)) visit(variable);
  });
}

// The same, and then the target.
template <class Visit>
void ForEachVariable(Statement statement, Visit visit) {
  ForEachUse(statement, visit);
  if (statement.target != nullptr) visit(statement.target);
}

// Numbers the variables of the statements that it is shown, from 0, in the order first met.
class VariableNumbering {
 public:
  void operator()(Statement statement) {
    ForEachVariable(statement, [this](asn_variable* variable) {
      if (std::exchange(variable->mark, mark_) != mark_) variable->number = count_++;
    });
  }
  int count() const { return count_; }

 private:
  std::uint64_t mark_ = NewMark();
  int count_ = 0;
};

// Calls `visit` with every lambda inside `lambda`, innermost first, and then with `lambda`.
template <class Visit>
void ForEachLambda(asn_lambda* lambda, const Visit& visit) {
  check_machine_stack();
  for (const Statement& statement : lambda->code) {
    if (asn_lambda* inner = as<asn_lambda>(statement.value)) ForEachLambda(inner, visit);
  }
  visit(lambda);
}

inline bool IsLoopHead(Statement statement) {
  const asn_label* label = as<asn_label>(statement.value);
  return label != nullptr && label->heads_loop;
}

// Whether the statement copies a variable into another.
inline bool IsCopy(Statement statement) {
  return statement.target != nullptr && as<asn_variable>(statement.value) != nullptr;
}

// Whether the statement is an application with the given flag.
inline bool Has(Statement statement, CallFlags flag) {
  const asn_apply* call = as<asn_apply>(statement.value);
  return call != nullptr && call->has(flag);
}

inline bool MayFail(Statement statement) {
  const asn_apply* call = as<asn_apply>(statement.value);
  return call != nullptr && !call->has(kCallTotal);
}

// Whether the statement may go when nothing reads its target.
inline bool IsDroppable(Statement statement) {
  const asn_apply* call = as<asn_apply>(statement.value);
  if (call == nullptr) return statement.value->kind != NodeKind::kLabel;
  return call->has(kCallPure) && !(call->site.guarded && MayFail(statement));
}

// Where the statement may jump to, or null.
inline asn_label* JumpTarget(Statement statement) {
  asn_apply* call = as<asn_apply>(statement.value);
  return call != nullptr && !call->args.empty() ? as<asn_label>(call->args[0]) : nullptr;
}

}  // namespace rekon
