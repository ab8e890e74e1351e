#include <algorithm>
#include <unordered_set>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/liveness.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

// An element store's unit is checked by a statement of its own, which stays for its error. Were the
// store to go, its own errors and those of the value that it stores would go while the check's
// stayed, although they come first. So a store into an array that a check reads runs for its
// errors.
void KeepCheckedStores(flow_graph& graph) {
  const auto checked_array = [](Statement statement) -> asn* {
    const asn_apply* check = MatchApplyOf(asn_op_setArefDims, statement.value);
    return check != nullptr && check->args.size() == 3 ? check->args[2] : nullptr;
  };
  // A check that reads a variable keeps every store into it; one that reads a constant, the stores
  // of its block.
  std::unordered_set<const asn*> variables;
  for (const basic_block& block : graph.blocks) {
    for (Statement statement : block.statements) {
      if (asn_variable* variable = as<asn_variable>(checked_array(statement))) {
        variables.insert(variable);
      }
    }
  }
  for (const basic_block& block : graph.blocks) {
    std::vector<asn*> constants;
    for (Statement statement : block.statements) {
      asn* checked = checked_array(statement);
      if (checked != nullptr && !variables.contains(checked)) constants.push_back(checked);
      asn_apply* store = as<asn_apply>(statement.value);
      if (store == nullptr || !store->has(kCallStores) || store->args.size() < 2) continue;
      asn* array = store->args[1];
      const auto same = [&](asn* constant) { return SameAtom(constant, array); };
      if (variables.contains(array) || std::ranges::any_of(constants, same)) {
        store->site.guarded = true;
      }
    }
  }
}

}  // namespace

void PruneDeadAssignments(flow_graph& graph) {
  KeepCheckedStores(graph);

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
