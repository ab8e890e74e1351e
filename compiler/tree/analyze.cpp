#include "compiler/tree/analyze.h"

#include <cstdint>
#include <utility>

#include "compiler/tree/compilation.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

void Forget(asn_variable* variable) {
  variable->assigned = variable->split = variable->captured = false;
  variable->value_variable = variable->unit_variable = nullptr;
  variable->bound_value = variable->definition = nullptr;
  variable->use_count = variable->definitions = 0;
  variable->number = -1;
}

// Counts the uses in statements that are needed: those with an effect, and the definitions of what
// a needed statement reads. Variables that only feed each other around a loop get no use.
class UseCounter {
 public:
  // Forgets what the last analysis found, links the droppable definitions of each variable, and
  // finds the statements of the root that are needed for their effect, in one walk. A variable is
  // forgotten where the walk first meets it, which is before any of its definitions, and only
  // there.
  explicit UseCounter(asn_lambda* root) {
    // Most of the code is the root's.
    definitions_.reserve(root->code.size());
    needed_.reserve(root->code.size());
    const std::uint64_t forgotten = NewMark();
    const auto forget = [&](asn_variable* variable) {
      if (std::exchange(variable->mark, forgotten) != forgotten) Forget(variable);
    };
    ForEachLambda(root, [&](asn_lambda* lambda) {
      statements_ += static_cast<int>(lambda->code.size());
      lambda->free_variables.clear();
      for (asn_variable* parameter : lambda->parameters) forget(parameter);
      for (Statement statement : lambda->code) {
        ForEachVariable(statement, forget);
        if (!IsDroppable(statement)) {
          // The statements of an inner lambda are needed only if the lambda is.
          if (lambda == root) needed_.push_back(statement);
          continue;
        }
        if (statement.target == nullptr) continue;
        definitions_.push_back({statement, statement.target->number});
        statement.target->number = static_cast<int>(definitions_.size()) - 1;
      }
    });
  }

  // How many statements the walk met.
  int statements() const { return statements_; }

  void Run() {
    while (!needed_.empty()) {
      Statement statement = needed_.back();
      needed_.pop_back();
      if (const asn_lambda* lambda = as<asn_lambda>(statement.value)) {
        for (Statement inner : lambda->code) {
          if (!IsDroppable(inner)) needed_.push_back(inner);
        }
      }
      ForEachOperand(statement, [&](asn* operand) {
        if (asn_variable* variable = as<asn_variable>(operand)) Use(variable);
      });
    }
  }

 private:
  // The droppable definitions of a variable form a chain that starts at its number.
  struct Definition {
    Statement statement;
    int next;
  };

  void Use(asn_variable* variable) {
    if (variable->use_count++ > 0) return;
    for (int i = variable->number; i >= 0; i = definitions_[i].next) {
      needed_.push_back(definitions_[i].statement);
    }
  }

  ScratchVector<Definition> definitions_;
  ScratchVector<Statement> needed_;
  int statements_ = 0;
};

// Drops what is not needed, and then, innermost lambdas first, lists the free variables of each
// lambda that is left and counts the definitions of its targets. The sweep of a lambda's code takes
// its inner lambdas in turn, as the list of the lambda reads theirs.
void SweepAndList(asn_lambda* lambda) {
  check_machine_stack();
  std::size_t kept = 0;
  for (Statement statement : lambda->code) {
    if (statement.target != nullptr && statement.target->use_count == 0) statement.target = nullptr;
    if (statement.target == nullptr && IsDroppable(statement)) continue;
    lambda->code[kept++] = statement;
    if (asn_lambda* inner = as<asn_lambda>(statement.value)) SweepAndList(inner);
  }
  if (kept < lambda->code.size()) {
    lambda->code.resize(kept);
    MarkChanged();
  }

  // A free variable's number is its place in the list.
  const std::uint64_t listed = NewMark();
  for (Statement statement : lambda->code) {
    ForEachVariable(statement, [&](asn_variable* variable) {
      if (variable->owner == lambda || std::exchange(variable->mark, listed) == listed) return;
      variable->number = static_cast<int>(lambda->free_variables.size());
      variable->captured = true;
      lambda->free_variables.push_back(variable);
    });
    asn_variable* target = statement.target;
    if (target == nullptr) continue;
    target->assigned = ++target->definitions > 1;
    target->definition = target->assigned ? nullptr : statement.value;
  }
}

}  // namespace

int AnalyzeTree(asn_lambda* root) {
  UseCounter counter(root);
  counter.Run();
  SweepAndList(root);
  return counter.statements();
}

}  // namespace rekon
