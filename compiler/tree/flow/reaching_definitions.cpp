#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/bitset.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

// The sets take a bit for each block and definition. Beyond this the pass is not worth its memory.
constexpr long kMaxBits = 1L << 28;

// Whether a use may read `value` in place of a variable that was assigned it. A variable that may
// hold an array does not qualify: a second name for an array makes the next store copy it.
bool MayPropagate(asn* value) {
  const asn_variable* variable = as<asn_variable>(value);
  if (variable == nullptr) return value->kind == NodeKind::kAnyval;
  return !variable->assigned && variable->holds == Part::kUnit;
}

class ReachingDefinitions {
 public:
  explicit ReachingDefinitions(flow_graph& graph) : graph_(graph) { NumberDefinitions(); }

  void Run() {
    const int count = static_cast<int>(values_.size());
    if (count == 0 || long{count} * graph_.size() > kMaxBits) return;
    std::vector<Bitset> in(graph_.size(), Bitset(count));
    while (Spread(in)) continue;
    for (int block = 0; block < graph_.size(); ++block) Rewrite(block, in[block]);
  }

 private:
  // The definitions of one variable have consecutive numbers.
  struct Range {
    int first = 0;
    int end = 0;
  };
  struct Definition {
    int number;
    Range siblings;
  };

  void NumberDefinitions() {
    ranges_.resize(graph_.NumberVariables());
    std::vector<int> count(ranges_.size());
    std::vector<bool> promising(ranges_.size());
    for (const basic_block& block : graph_.blocks) {
      for (auto [target, value] : block.statements) {
        if (target == nullptr || !target->assigned || target->captured) continue;
        ++count[target->number];
        if (MayPropagate(value)) promising[target->number] = true;
      }
    }
    int total = 0;
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
      if (!promising[i]) continue;
      ranges_[i] = {total, total + count[i]};
      total += count[i];
    }

    values_.resize(total);
    definitions_.resize(graph_.size());
    for (int block = 0; block < graph_.size(); ++block) {
      for (auto [target, value] : graph_.blocks[block].statements) {
        if (target == nullptr || !promising[target->number]) continue;
        const Range siblings = ranges_[target->number];
        const int number = siblings.end - count[target->number]--;
        values_[number] = MayPropagate(value) ? value : nullptr;
        definitions_[block].push_back({number, siblings});
      }
    }
  }

  // One pass over the blocks; true when a loop has brought something new to its header.
  bool Spread(std::vector<Bitset>& in) const {
    bool again = false;
    Bitset out(0);
    for (int number = 0; number < graph_.size(); ++number) {
      const basic_block& block = graph_.blocks[number];
      out = in[number];
      if (block.handler != kNoBlock) in[block.handler].merge(out);
      for (const auto& [definition, siblings] : definitions_[number]) {
        out.reset(siblings.first, siblings.end);
        out.set(definition);
        if (block.handler != kNoBlock) in[block.handler].set(definition);
      }
      if (block.next != kNoBlock) in[block.next].merge(out);
      if (block.target != kNoBlock && in[block.target].merge(out)) again |= block.target <= number;
    }
    return again;
  }

  // What all of a variable's definitions in `reaching` assign, or null.
  asn* CommonValue(Range range, const Bitset& reaching) const {
    asn* common = nullptr;
    for (int i = range.first; (i = reaching.next(i, range.end)) < range.end; ++i) {
      if (values_[i] == nullptr || (common != nullptr && !SameAtom(common, values_[i]))) {
        return nullptr;
      }
      common = values_[i];
    }
    return common;
  }

  void Rewrite(int block, Bitset& reaching) const {
    for (Statement& statement : graph_.blocks[block].statements) {
      ForEachOperand(statement, [&](asn*& operand) {
        const asn_variable* variable = as<asn_variable>(operand);
        asn* value = variable ? CommonValue(ranges_[variable->number], reaching) : nullptr;
        if (value == nullptr) return;
        operand = value;
        MarkChanged();
      });
      // What the block assigns itself is left to its DAG.
      if (statement.target == nullptr) continue;
      const Range range = ranges_[statement.target->number];
      reaching.reset(range.first, range.end);
    }
  }

  flow_graph& graph_;
  std::vector<Range> ranges_;  // By variable; empty when it is not followed.
  std::vector<asn*> values_;   // By definition; null unless it may propagate.
  std::vector<std::vector<Definition>> definitions_;  // By block.
};

}  // namespace

void PropagateReachingDefinitions(flow_graph& graph) {
  if (graph.size() > 1) ReachingDefinitions(graph).Run();
}

}  // namespace rekon
