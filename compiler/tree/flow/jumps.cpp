// A label's number counts the jumps to it here.
#include "compiler/tree/flow/jumps.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

bool IsLabel(Statement statement) { return statement.value->kind == NodeKind::kLabel; }

// Shortens the jumps at the end of `code`, which `label` is about to follow.
void ShortenJumpsTo(asn_label* label, std::span<Statement>& code) {
  const auto last = std::find_if_not(code.rbegin(), code.rend(), IsLabel);
  if (last == code.rend() || !MatchApplyOf(asn_op_branch, last->value)) return;

  asn_label* target = JumpTarget(*last);
  if (target != label) {
    // A conditional jump over a jump is the opposite conditional jump.
    if (last + 1 == code.rend()) return;
    asn_apply* skip = MatchApplyOf(asn_op_branch_if_not, last[1].value);
    if (skip == nullptr || skip->args[0] != label) return;
    skip->head = &asn_op_branch_if;
    skip->args[0] = target;
  }
  --label->number;
  std::shift_left(last.base() - 1, code.end(), 1);
  code = code.first(code.size() - 1);
}

// The returns that come first after labels, by label.
std::unordered_map<const asn_label*, const asn_apply*> ReturnsAfterLabels(
    const ArenaVector<Statement>& code) {
  std::unordered_map<const asn_label*, const asn_apply*> returns;
  std::vector<const asn_label*> waiting;
  for (Statement statement : code) {
    if (const asn_label* label = as<asn_label>(statement.value)) {
      waiting.push_back(label);
      continue;
    }
    if (const asn_apply* exit = MatchApplyOf(asn_op_return, statement.value)) {
      for (const asn_label* label : waiting) returns.emplace(label, exit);
    }
    waiting.clear();
  }
  return returns;
}

}  // namespace

namespace {

// Tidies code without labels, and with `kFindEnds` also finds whether a statement that is kept
// ends a block and may go on. The emitter, which does not ask, takes the walk without that test.
template <bool kFindEnds>
bool TidyWithoutLabels(asn_lambda* lambda, bool* ends_block) {
  ArenaVector<Statement>& code = lambda->code;
  // The first statement that never goes on, found in the same walk, and whether one before it
  // ends a block.
  auto exit = code.end();
  bool ends = false;
  for (auto at = code.begin(); at != code.end(); ++at) {
    if (IsLabel(*at)) return false;
    if (exit != code.end()) continue;
    if (Has(*at, kCallNoReturn)) {
      exit = at;
    } else if constexpr (kFindEnds) {
      ends = ends || Has(*at, kCallEndsBlock);
    }
  }
  if constexpr (kFindEnds) *ends_block = ends;
  // Code without labels has no jump: all there is to tidy is what follows an exit.
  if (exit == code.end() || exit + 1 == code.end()) return true;
  code.erase(exit + 1, code.end());
  MarkChanged();
  return true;
}

}  // namespace

bool TidyCodeWithoutLabels(asn_lambda* lambda, bool* ends_block) {
  return ends_block != nullptr ? TidyWithoutLabels<true>(lambda, ends_block)
                               : TidyWithoutLabels<false>(lambda, nullptr);
}

bool TidyJumps(asn_lambda* lambda) {
  // Most small code is without labels.
  if (TidyCodeWithoutLabels(lambda)) return true;
  ArenaVector<Statement>& original = lambda->code;
  for (Statement statement : original) {
    if (asn_label* label = as<asn_label>(statement.value)) label->number = 0;
  }
  // A jump to a return is that return. Each copy is a node of its own, for the passes that change
  // operands in place.
  const std::unordered_map<const asn_label*, const asn_apply*> returns =
      ReturnsAfterLabels(original);
  bool copied = false;

  // One pass will do: the only jumps that lead backwards close loops that are entered from above.
  // What is kept moves to the front of the code, which the pass has read by then.
  std::span<Statement> kept(original.data(), 0);
  bool reachable = true;
  for (Statement statement : original) {
    if (asn_label* label = as<asn_label>(statement.value)) {
      if (label->number == 0 && !(reachable && label->heads_loop)) continue;
      ShortenJumpsTo(label, kept);
      reachable = true;
    }
    if (!reachable) continue;
    if (!returns.empty() && MatchApplyOf(asn_op_branch, statement.value) != nullptr) {
      if (const auto found = returns.find(JumpTarget(statement)); found != returns.end()) {
        statement.value = new asn_apply(*found->second);
        copied = true;
      }
    }
    kept = {kept.data(), kept.size() + 1};
    kept.back() = statement;
    if (asn_label* target = JumpTarget(statement)) ++target->number;
    reachable = !Has(statement, kCallNoReturn);
  }
  const auto unused = [](Statement s) { return IsLabel(s) && as<asn_label>(s.value)->number == 0; };
  const std::size_t size = std::remove_if(kept.begin(), kept.end(), unused) - kept.begin();

  if (size == original.size() && !copied) return false;
  original.resize(size);
  MarkChanged();
  return false;
}

}  // namespace rekon
