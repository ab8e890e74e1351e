#include <algorithm>
#include <utility>
#include <vector>

#include "compiler/tree/flow/lifetimes.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

// Positions count the statements of the whole lambda, as in Lifetime.
class Coalescer {
 public:
  explicit Coalescer(flow_graph& graph) {
    FindLifetimes(graph, lifetimes_);
    variables_.resize(lifetimes_.size());
  }

  void Run(basic_block& block) {
    Code& statements = block.statements;
    const int end = start_ + static_cast<int>(statements.size());
    FindDeadlines(statements);
    int last_fallible = -1;
    for (int position = start_; position < end; ++position) {
      Statement& statement = statements[position - start_];
      asn_variable* temporary = as<asn_variable>(statement.value);
      if (temporary != nullptr && statement.target != nullptr) {
        const bool exposed = statement.target->captured || block.handler != kNoBlock;
        if (MayCoalesce(statement.target, temporary, position, exposed ? last_fallible : -1)) {
          const Lifetime& life = lifetimes_[temporary->number];
          statements[life.first - start_].target = variables_[temporary->number].renamed =
              statement.target;
          variables_[statement.target->number].busy_until = life.last;
        }
      }
      ForEachVariable(statement, [&](const asn_variable* variable) {
        int& busy_until = variables_[variable->number].busy_until;
        busy_until = std::max(busy_until, position);
      });
      if (MayFail(statement)) last_fallible = position;
    }

    for (Statement& statement : statements) {
      ForEachOperand(statement, [&](asn*& operand) {
        const asn_variable* variable = as<asn_variable>(operand);
        if (variable == nullptr) return;
        if (asn_variable* renamed = variables_[variable->number].renamed) operand = renamed;
      });
    }
    std::erase_if(statements, [](Statement s) { return s.target == s.value; });
    start_ = end;
  }

 private:
  // For each statement, the first later one that may change its target.
  void FindDeadlines(const Code& statements) {
    const int end = start_ + static_cast<int>(statements.size());
    deadlines_.assign(statements.size(), end);
    int next_call = end;
    for (int position = end - 1; position >= start_; --position) {
      const Statement statement = statements[position - start_];
      if (const asn_variable* target = statement.target) {
        const int next = std::exchange(variables_[target->number].next_definition, position);
        deadlines_[position - start_] =
            std::min(next > position ? next : end, target->captured ? next_call : end);
      }
      if (Has(statement, kCallCallsBack)) next_call = position;
    }
  }

  // `variable := temporary` stands at `position`. Assigning the variable early must not be noticed,
  // and it must keep the value for as long as the temporary is read.
  bool MayCoalesce(const asn_variable* variable, const asn_variable* temporary, int position,
                   int last_fallible) const {
    const Lifetime& life = lifetimes_[temporary->number];
    return life.is_temporary && !temporary->assigned &&
           variables_[temporary->number].renamed == nullptr && variable->assigned &&
           variables_[variable->number].busy_until <= life.first && last_fallible <= life.first &&
           life.last <= deadlines_[position - start_];
  }

  struct Variable {
    asn_variable* renamed = nullptr;
    int busy_until = -1;
    int next_definition = -1;
  };

  ScratchVector<Lifetime> lifetimes_;
  ScratchVector<Variable> variables_;  // By number, as the lifetimes.
  // For the block that begins at `start_`.
  int start_ = 0;
  ScratchVector<int> deadlines_;
};

}  // namespace

void CoalesceCopies(flow_graph& graph) {
  // Without a copy into a variable there is nothing to coalesce.
  const auto has_copies = [](const basic_block& block) {
    return std::ranges::any_of(block.statements, IsCopy);
  };
  if (std::ranges::none_of(graph.blocks, has_copies)) return;

  Coalescer coalescer(graph);
  for (basic_block& block : graph.blocks) coalescer.Run(block);
}

}  // namespace rekon
