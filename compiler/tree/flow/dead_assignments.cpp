#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/liveness.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/scratch.h"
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
  bool checks = false;
  for (const basic_block& block : graph.blocks) {
    for (Statement statement : block.statements) {
      asn* checked = checked_array(statement);
      checks = checks || checked != nullptr;
      if (asn_variable* variable = as<asn_variable>(checked)) variables.insert(variable);
    }
  }
  if (!checks) return;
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

// A check runs for its error alone, so nothing drops it.
bool IsCheck(Statement statement) {
  const asn_apply* call = as<asn_apply>(statement.value);
  return call != nullptr && call->has(kCallRepeatable) && !call->has(kCallPure) &&
         MayFail(statement);
}

// Calls `visit` with each statement whose target is dead, from the last of each block to its first,
// and with whether a check follows it in the block.
template <class Visit>
void ForEachDeadAssignment(flow_graph& graph, Visit visit) {
  // Until the function makes its first closure, its captured variables are like any others. That is
  // what lets the zero that a local starts with go, and a local function become known.
  const Code& entry = graph.blocks.front().statements;
  const auto makes_closure = [](Statement s) { return s.value->kind == NodeKind::kLambda; };
  const auto first_closure = std::ranges::find_if(entry, makes_closure) - entry.begin();

  Liveness liveness(graph);
  for (int block = 0; block < graph.size(); ++block) {
    Code& statements = graph.blocks[block].statements;
    bool check_follows = false;
    liveness.WalkBackwards(block, [&](int i) {
      Statement& statement = statements[i];
      const asn_variable* target = statement.target;
      const bool unseen =
          block == 0 && i < first_closure && target != nullptr && target->owner == graph.lambda();
      const bool dead =
          target != nullptr && !(unseen ? liveness.is_read(target) : liveness.is_live(target));
      if (dead) visit(statement, check_follows);
      check_follows = check_follows || IsCheck(statement);
    });
  }
}

// A dead computation that may fail runs for its error when a check follows it: the plain program
// would meet its error first. So the value half of a computation does not go while the check of its
// unit stays. True when it is made to.
bool KeepForItsError(Statement statement, bool check_follows) {
  auto* call = as<asn_apply>(statement.value);
  if (!check_follows || call == nullptr || !IsDroppable(statement) || !MayFail(statement)) {
    return false;
  }
  call->site.guarded = true;
  return true;
}

// Whether the statement checks the dimensions of a store.
bool ChecksStore(Statement statement) {
  const asn_apply* check = MatchApplyOf(asn_op_setArefDims, statement.value);
  return check != nullptr && check->args.size() == 3;
}

// Whether an analysis that has seen the code as it is has left nothing dead in it. The analysis
// drops every droppable statement whose target nothing needed reads. In a lone block without
// closures, where each variable that the block assigns is assigned once and read only after
// that, whatever reads a target that is left follows its assignment, and so keeps it live.
//
// With `unless_store_checked`, it also answers false for code with a checked store, whose check
// the pass may keep: the question that the pass asks of a block before it starts is then one walk.
bool AnalysisLeftNothingDead(std::span<const Statement> statements,
                             bool unless_store_checked = false) {
  // A variable is marked as read where it is read before any assignment, and as assigned where it
  // is assigned; an assignment that finds it read comes too late.
  const std::uint64_t read = NewMark();
  const std::uint64_t assigned = NewMark();
  for (Statement statement : statements) {
    if (statement.value->kind == NodeKind::kLambda) return false;
    if (unless_store_checked && ChecksStore(statement)) return false;
    ForEachOperand(statement, [&](asn* operand) {
      asn_variable* variable = as<asn_variable>(operand);
      if (variable != nullptr && variable->mark != assigned) variable->mark = read;
    });
    asn_variable* target = statement.target;
    if (target == nullptr) continue;
    if (target->assigned || target->mark == read) return false;
    target->mark = assigned;
  }
  return true;
}

}  // namespace

bool MayPruneDeadAssignments(std::span<const Statement> block, bool analysed) {
  return !analysed || !AnalysisLeftNothingDead(block, true);
}

void PruneDeadAssignments(flow_graph& graph, bool analysed) {
  KeepCheckedStores(graph);
  // What the checks keep only stays the more, so nothing that the analysis left becomes dead.
  if (analysed && graph.size() == 1 && AnalysisLeftNothingDead(graph.blocks.front().statements)) {
    return;
  }
  ScratchVector<Statement*> dead;
  bool kept = false;
  ForEachDeadAssignment(graph, [&](Statement& statement, bool check_follows) {
    dead.push_back(&statement);
    kept |= KeepForItsError(statement, check_follows);
  });
  // What is kept reads values that would otherwise be dead, so then liveness is found again.
  if (kept) {
    dead.clear();
    ForEachDeadAssignment(graph, [&](Statement& statement, bool) { dead.push_back(&statement); });
  }
  for (Statement* statement : dead) {
    statement->target = nullptr;
    MarkChanged();
  }
  for (basic_block& block : graph.blocks) {
    std::erase_if(block.statements,
                  [](Statement s) { return s.target == nullptr && IsDroppable(s); });
  }
}

}  // namespace rekon
