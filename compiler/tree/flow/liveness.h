// Which variables hold a value that may still be needed.
//
// A read counts only when its statement is needed, so a chain of assignments that ends in nothing
// is dead as a whole. Whatever a handler reads is live all through its guarded region.
#pragma once

#include <vector>

#include "compiler/tree/flow/bitset.h"
#include "compiler/tree/flow/flow_graph.h"
#include "compiler/tree/scratch.h"

namespace rekon {

// Which statements count as readers: those that the passes keep, or every one, as at emission.
enum class Readers { kNeeded, kAll };

class Liveness {
 public:
  explicit Liveness(flow_graph& graph, Readers readers = Readers::kNeeded);

  // Calls `visit` with the index of each statement of a block, from the last to the first. During
  // the call the queries below answer for the point just after that statement.
  template <class Visit>
  void WalkBackwards(int block, Visit visit) {
    StartAtEndOf(block);
    const Code& statements = graph_.blocks[block].statements;
    for (int i = static_cast<int>(statements.size()) - 1; i >= 0; --i) {
      const Statement statement = statements[i];
      visit(i);
      StepOver(statement);
    }
  }

  // Whether this lambda may read the variable, or capture it, before it assigns it. Inline, as
  // is Set, since the walks ask it of every variable of every statement.
  bool is_read(const asn_variable* variable) const {
    const Variable& state = variables_[variable->number];
    if (state.bit < 0) return state.live;
    return crossing_.test(state.bit) || (in_handler_ != nullptr && in_handler_->test(state.bit));
  }
  // A closure may read a captured variable at any time.
  bool is_live(const asn_variable* variable) const {
    return variable->captured || is_read(variable);
  }

  bool is_live_on_entry(int block, const asn_variable* variable) const;

 private:
  void FindCrossingVariables();
  void StartAtEndOf(int block);
  void StepOver(Statement statement);
  void Set(const asn_variable* variable, bool live) {
    Variable& state = variables_[variable->number];
    if (state.bit < 0) {
      state.live = live;
    } else {
      live ? crossing_.set(state.bit) : crossing_.reset(state.bit);
    }
  }

  // Most variables are temporaries inside one block. Only the others have a bit in the blocks'
  // sets.
  struct Variable {
    int bit = -1;
    bool live = false;           // Of a temporary, at the point that the walk has reached.
    int assigned_in = kNoBlock;  // The last block that assigns it, while the bits are handed out.
  };

  flow_graph& graph_;
  const Readers readers_;
  ScratchVector<Variable> variables_;  // By number.
  int bit_count_ = 0;
  ScratchVector<Bitset> live_in_;

  Bitset crossing_{0};
  const Bitset* in_handler_ = nullptr;
};

}  // namespace rekon
