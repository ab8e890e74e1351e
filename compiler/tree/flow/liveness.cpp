#include "compiler/tree/flow/liveness.h"

#include <utility>

#include "compiler/tree/statements.h"

namespace rekon {

Liveness::Liveness(flow_graph& graph, Readers readers) : graph_(graph), readers_(readers) {
  FindCrossingVariables();
  crossing_ = Bitset(bit_count_);
  live_in_.assign(graph.size(), crossing_);
  for (bool grown = graph.size() > 1; std::exchange(grown, false);) {
    for (int block = graph.size() - 1; block >= 0; --block) {
      WalkBackwards(block, [](int) {});
      if (in_handler_ != nullptr) crossing_.merge(*in_handler_);
      // Only a loop's header is looked at before it has been brought up to date.
      const asn_label* label = graph.blocks[block].label;
      if (live_in_[block].merge(crossing_) && label != nullptr && label->heads_loop) grown = true;
    }
  }
}

void Liveness::FindCrossingVariables() {
  variables_.resize(graph_.NumberVariables());
  // Nothing enters or leaves a lone block: every variable starts dead at its end, which a
  // variable without a bit does as well as one with a bit.
  if (graph_.size() == 1) return;
  for (int block = 0; block < graph_.size(); ++block) {
    for (Statement statement : graph_.blocks[block].statements) {
      ForEachUse(statement, [&](const asn_variable* read) {
        Variable& variable = variables_[read->number];
        if (variable.bit < 0 && variable.assigned_in != block) variable.bit = bit_count_++;
      });
      if (statement.target != nullptr) variables_[statement.target->number].assigned_in = block;
    }
  }
}

bool Liveness::is_live_on_entry(int block, const asn_variable* variable) const {
  const int bit = variables_[variable->number].bit;
  return variable->captured || (bit >= 0 && live_in_[block].test(bit));
}

void Liveness::StartAtEndOf(int number) {
  const basic_block& block = graph_.blocks[number];
  crossing_.clear();
  if (block.next != kNoBlock) crossing_.merge(live_in_[block.next]);
  if (block.target != kNoBlock) crossing_.merge(live_in_[block.target]);
  in_handler_ = block.handler != kNoBlock ? &live_in_[block.handler] : nullptr;
}

void Liveness::StepOver(Statement statement) {
  const asn_variable* target = statement.target;
  const bool needed = readers_ == Readers::kAll || !IsDroppable(statement) ||
                      (target != nullptr && is_live(target));
  if (target != nullptr) Set(target, false);
  if (needed) ForEachUse(statement, [&](const asn_variable* variable) { Set(variable, true); });
}

}  // namespace rekon
