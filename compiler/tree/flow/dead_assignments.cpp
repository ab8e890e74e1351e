#include <algorithm>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/liveness.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/statements.h"

namespace rekon {

void PruneDeadAssignments(flow_graph& graph) {
  // Until the function makes its first closure, its captured variables are like any others. That is
  // what lets the zero that a local starts with go, and a local function become known.
  const Code& entry = graph.blocks.front().statements;
  const auto makes_closure = [](Statement s) { return s.value->kind == NodeKind::kLambda; };
  const auto first_closure = std::ranges::find_if(entry, makes_closure) - entry.begin();

  Liveness liveness(graph);
  for (int block = 0; block < graph.size(); ++block) {
    Code& statements = graph.blocks[block].statements;
    liveness.WalkBackwards(block, [&](int i) {
      const asn_variable* target = statements[i].target;
      if (target == nullptr) return;
      const bool unseen = block == 0 && i < first_closure && target->owner == graph.lambda();
      if (unseen ? liveness.is_read(target) : liveness.is_live(target)) return;
      statements[i].target = nullptr;
      MarkChanged();
    });
    std::erase_if(statements, [](Statement s) { return s.target == nullptr && IsDroppable(s); });
  }
}

}  // namespace rekon
