/*
 * Moves copies of one variable into another from the end of a loop to the block just after it, so
 * that they run once on leaving the loop instead of on every round. SinkLoopResults finds the
 * blocks that jump back, and SinkCopies splits the statements of each into those that stay and
 * those that move.
 */
#include <algorithm>
#include <unordered_set>

#include "compiler/tree/flow/liveness.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

// `after` is reached from `latch` alone, as is any block that a conditional jump falls into.
void SinkCopies(basic_block& latch, basic_block& after, const Liveness& liveness) {
  // By the later statements that stay.
  std::unordered_set<const asn_variable*> mentioned, assigned;
  // A moved copy runs after all that stays, so nothing that stays may change its source or mention
  // its target, and neither the next round nor the handler may need the target.
  const auto may_sink = [&](const asn_variable* target, const asn_variable* source) {
    return target != nullptr && source != nullptr && !source->is_volatile() &&
           !assigned.contains(source) && !mentioned.contains(target) &&
           !liveness.is_live_on_entry(latch.target, target) &&
           (latch.handler == kNoBlock || !liveness.is_live_on_entry(latch.handler, target));
  };

  Code staying, sunk;  // Both backwards.
  std::for_each(latch.statements.rbegin(), latch.statements.rend(), [&](Statement statement) {
    if (may_sink(statement.target, as<asn_variable>(statement.value))) {
      return sunk.push_back(statement);
    }
    staying.push_back(statement);
    // A null target does no harm here, as may_sink rejects a null source first.
    assigned.insert(statement.target);
    ForEachVariable(statement, [&](const asn_variable* variable) { mentioned.insert(variable); });
  });
  // Reversing both lists again restores the source order, which copies that feed each other rely
  // on.
  latch.statements.assign(staying.rbegin(), staying.rend());
  after.statements.insert(after.statements.begin(), sunk.rbegin(), sunk.rend());
}

}  // namespace

void SinkLoopResults(flow_graph& graph) {
  if (std::ranges::none_of(graph.lambda()->code, IsLoopHead)) return;
  const Liveness liveness(graph, Readers::kAll);
  for (int number = 0; number < graph.size(); ++number) {
    basic_block& block = graph.blocks[number];
    // Only a conditional jump backwards, or to the block itself, passes: block 5 with target 3
    // does, with target 7 it does not.
    if (block.target == kNoBlock || block.target > number || block.next == kNoBlock) continue;
    SinkCopies(block, graph.blocks[block.next], liveness);
  }
}

}  // namespace rekon
