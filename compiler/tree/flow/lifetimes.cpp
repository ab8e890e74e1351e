#include "compiler/tree/flow/lifetimes.h"

#include "compiler/tree/statements.h"

namespace rekon {

void FindLifetimes(flow_graph& graph, std::vector<Lifetime>& lifetimes) {
  lifetimes.assign(graph.NumberVariables(), Lifetime{});
  int position = 0;
  for (const basic_block& block : graph.blocks) {
    const int block_start = position;
    const auto mention = [&](const asn_variable* variable, bool assigns) {
      Lifetime& life = lifetimes[variable->number];
      if (life.first < 0) life = {position, position, assigns && !variable->captured};
      life.last = position;
      life.is_temporary = life.is_temporary && life.first >= block_start;
    };
    for (Statement statement : block.statements) {
      ForEachUse(statement, [&](const asn_variable* variable) { mention(variable, false); });
      if (statement.target != nullptr) mention(statement.target, true);
      ++position;
    }
  }
}

}  // namespace rekon
