/*
 * Splits a lambda's code into basic blocks and writes the blocks back as code. The constructor
 * copies the statements in code order, links blocks by fall-through and jump target, and then
 * derives trap handlers from those links. Edits to the copied statements reach the lambda's list
 * only through `generate`.
 */
#include "compiler/tree/flow/flow_graph.h"

#include "compiler/tree/flow/jumps.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/statements.h"

namespace rekon {

flow_graph::flow_graph(asn_lambda* lambda) : lambda_(lambda) {
  TidyJumps(lambda);
  build_blocks();
  FindHandlers();
}

void flow_graph::build_blocks() {
  // The statements of a block stand together in the code. Those of the last one start at `first`.
  const ArenaVector<Statement>& code = lambda_->code;
  std::size_t first = 0;
  bool falls_through = true;
  blocks.emplace_back();
  // Ends the last block before `end`, and starts one whose statements start at `next`.
  const auto start_block = [&](std::size_t end, std::size_t next) {
    blocks.back().statements.assign(code.begin() + first, code.begin() + end);
    first = next;
    if (falls_through) blocks.back().next = size();
    blocks.emplace_back();
    falls_through = true;
  };
  for (std::size_t i = 0; i < code.size(); ++i) {
    const Statement statement = code[i];
    if (asn_label* label = as<asn_label>(statement.value)) {
      // `size()` is the index that the block started next will get. The label stays out of the
      // statements, and `generate` puts it back.
      label->number = size();
      start_block(i, i + 1);
      blocks.back().label = label;
      continue;
    }
    falls_through = !Has(statement, kCallNoReturn);
    if (falls_through && Has(statement, kCallEndsBlock)) start_block(i + 1, i + 1);
  }
  blocks.back().statements.assign(code.begin() + first, code.end());
  // A forward jump's label has no number until its block has started, so targets wait until here.
  for (basic_block& block : blocks) {
    if (block.statements.empty()) continue;
    if (const asn_label* label = JumpTarget(block.statements.back())) block.target = label->number;
  }
}

// Say block 0 ends in a set_trap to 2 and block 1 in a clr_trap to 3: block 1 gets handler 2, and
// block 3 gets block 2's own handler, kNoBlock.
void flow_graph::FindHandlers() {
  for (basic_block& block : blocks) {
    asn* last = block.statements.empty() ? nullptr : block.statements.back().value;
    if (block.next != kNoBlock) {
      blocks[block.next].handler =
          MatchApplyOf(asn_op_set_trap, last) ? block.target : block.handler;
    }
    if (block.target != kNoBlock) {
      // A handler runs under the same trap as the code around its guarded region.
      blocks[block.target].handler =
          MatchApplyOf(asn_op_clr_trap, last) ? blocks[block.handler].handler : block.handler;
    }
  }
}

int flow_graph::NumberVariables() {
  if (variable_count_ >= 0) return variable_count_;
  VariableNumbering number;
  for (const basic_block& block : blocks) {
    for (Statement statement : block.statements) number(statement);
  }
  return variable_count_ = number.count();
}

// Falling through is not written as a jump, so `blocks` must still be in code order.
void flow_graph::generate() const {
  lambda_->code.clear();
  for (const basic_block& block : blocks) {
    if (block.label != nullptr) lambda_->code.push_back({nullptr, block.label});
    lambda_->code.insert(lambda_->code.end(), block.statements.begin(), block.statements.end());
  }
}

}  // namespace rekon
