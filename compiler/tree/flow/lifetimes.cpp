#include "compiler/tree/flow/lifetimes.h"

#include <cstdint>
#include <utility>

#include "compiler/tree/statements.h"

namespace rekon {

namespace {

// Notes the variables of a statement at `position` of a block that starts at `block_start`.
void Mention(Statement statement, int position, int block_start, std::vector<Lifetime>& lifetimes) {
  const auto mention = [&](const asn_variable* variable, bool assigns) {
    Lifetime& life = lifetimes[variable->number];
    if (life.first < 0) life = {position, position, assigns && !variable->captured};
    life.last = position;
    life.is_temporary = life.is_temporary && life.first >= block_start;
  };
  ForEachUse(statement, [&](const asn_variable* variable) { mention(variable, false); });
  if (statement.target != nullptr) mention(statement.target, true);
}

}  // namespace

void FindLifetimes(flow_graph& graph, std::vector<Lifetime>& lifetimes) {
  lifetimes.assign(graph.NumberVariables(), Lifetime{});
  int position = 0;
  for (const basic_block& block : graph.blocks) {
    const int block_start = position;
    for (Statement statement : block.statements) {
      Mention(statement, position++, block_start, lifetimes);
    }
  }
}

void FindLifetimes(const ArenaVector<Statement>& code, std::vector<Lifetime>& lifetimes) {
  // A variable is numbered where it is first met, as the graph would number it, and that is also
  // where its lifetime starts: so one walk does both.
  lifetimes.clear();
  const std::uint64_t met = NewMark();
  // A label starts a block, and so does the statement after one that may jump and may go on.
  int position = 0;
  int block_start = 0;
  const auto mention = [&](asn_variable* variable, bool assigns) {
    // A lifetime that starts here starts in this block and ends here so far, as it is made.
    if (std::exchange(variable->mark, met) != met) {
      variable->number = static_cast<int>(lifetimes.size());
      lifetimes.push_back({position, position, assigns && !variable->captured});
      return;
    }
    Lifetime& life = lifetimes[variable->number];
    life.last = position;
    life.is_temporary = life.is_temporary && life.first >= block_start;
  };
  for (Statement statement : code) {
    if (statement.value->kind == NodeKind::kLabel) {
      block_start = position;
      continue;
    }
    ForEachUse(statement, [&](asn_variable* variable) { mention(variable, false); });
    if (statement.target != nullptr) mention(statement.target, true);
    ++position;
    // The flags of a call are found once, for both questions.
    const asn_apply* call = as<asn_apply>(statement.value);
    if (call != nullptr && (call->flags() & (kCallEndsBlock | kCallNoReturn)) == kCallEndsBlock) {
      block_start = position;
    }
  }
}

}  // namespace rekon
