#pragma once

#include <vector>

#include "compiler/tree/flow/flow_graph.h"

namespace rekon {

// Which blocks lie on every path from the entry to another. A handler counts as reached from where
// its trap is set, so that nothing in its guarded region dominates it.
class Dominators {
 public:
  explicit Dominators(const flow_graph& graph);

  bool dominates(int a, int b) const {
    return first_[a] <= first_[b] && first_[b] < first_[a] + size_[a];
  }

 private:
  // The subtree of each block in the dominator tree, as an interval of its preorder.
  std::vector<int> first_;
  std::vector<int> size_;
};

}  // namespace rekon
