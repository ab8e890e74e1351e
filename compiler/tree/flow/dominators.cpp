#include "compiler/tree/flow/dominators.h"

namespace rekon {

Dominators::Dominators(const flow_graph& graph) : first_(graph.size()), size_(graph.size(), 1) {
  // A jump backwards leads to a block that dominates it, so the forward edges decide, in one pass.
  std::vector<int> parent(graph.size(), kNoBlock);
  for (int from = 0; from < graph.size(); ++from) {
    for (const int to : {graph.blocks[from].next, graph.blocks[from].target}) {
      if (to <= from) continue;
      int a = from, b = parent[to] == kNoBlock ? from : parent[to];
      while (a != b) a > b ? a = parent[a] : b = parent[b];
      parent[to] = a;
    }
  }

  for (int block = graph.size() - 1; block > 0; --block) size_[parent[block]] += size_[block];
  std::vector<int> taken(graph.size(), 1);
  for (int block = 1; block < graph.size(); ++block) {
    first_[block] = first_[parent[block]] + taken[parent[block]];
    taken[parent[block]] += size_[block];
  }
}

}  // namespace rekon
