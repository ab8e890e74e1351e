// The code of one lambda, cut into basic blocks.
//
// The blocks stay in the order of the code, which is also a depth-first order: every jump leads
// forwards except the one that closes a loop, and a loop is the run of blocks from its header to
// that jump. The block before a header does nothing but fall into it, so it serves as the
// preheader.
#pragma once

#include <vector>

#include "compiler/tree/nodes.h"
#include "compiler/tree/scratch.h"

namespace rekon {

inline constexpr int kNoBlock = -1;

struct basic_block {
  asn_label* label = nullptr;
  ScratchVector<Statement> statements;

  // Other blocks, by number.
  int next = kNoBlock;     // Where it falls through to.
  int target = kNoBlock;   // Where its last statement may jump.
  int handler = kNoBlock;  // Where an error at any of its statements leads.
};

class flow_graph {
 public:
  explicit flow_graph(asn_lambda* lambda);

  asn_lambda* lambda() const { return lambda_; }
  int size() const { return static_cast<int>(blocks.size()); }

  // Numbers the variables that the blocks mention, from 0, and answers how many there are. Only the
  // first call numbers them: the passes put in the place of a variable only a constant or another
  // variable of the graph, so the numbers hold for as long as the graph, until another graph
  // numbers the variable. A pass that makes variables comes last on its graph.
  int NumberVariables();

  // Puts the blocks back together as the lambda's code.
  void generate() const;

  ScratchVector<basic_block> blocks;  // The first is the entry. All can be reached.

 private:
  void build_blocks();
  void FindHandlers();

  asn_lambda* lambda_;
  int variable_count_ = -1;  // Until they are numbered.
};

}  // namespace rekon
