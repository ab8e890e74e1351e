#include "compiler/tree/optimize.h"

#include <algorithm>
#include <span>
#include <utility>

#include "compiler/tree/analyze.h"
#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/jumps.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/propagate.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"
#include "compiler/tree/unit_facts.h"

namespace rekon {
namespace {

// The code is right after any pass, so stopping early only costs speed.
constexpr int kMaxPasses = 16;

// Inlining may let a program grow by this many statements, and by this factor.
constexpr int kInlineAllowance = 1000;
constexpr int kInlineGrowth = 4;

// Whether the flow passes would leave the code of a lambda as it is, once it is tidy. Code without
// labels is tidied here as its graph would tidy it; if it is then one block, each pass is asked of
// it, and the graph, which would give the code back as it was, is not made.
bool FlowLeavesAsItIs(asn_lambda* lambda, bool analysed) {
  // Whether a statement ends a block and may go on, which tidying finds as it walks the code.
  bool ends_block = false;
  if (!TidyCodeWithoutLabels(lambda, &ends_block)) return false;
  const std::span<const Statement> code(lambda->code);
  // The reaching definitions of a lone block are left to its DAG.
  return !ends_block && !MayPropagateCheckedUnits(code) && !MayShareComputations(code) &&
         !MayPruneDeadAssignments(code, analysed && !current_compilation->changed);
}

// With `analysed`, the last analysis has seen the code and its flags as they were when this round
// of the flow passes started.
void OptimizeLambda(asn_lambda* lambda, bool analysed) {
  if (FlowLeavesAsItIs(lambda, analysed)) return;
  flow_graph graph(lambda);
  PropagateReachingDefinitions(graph);
  PropagateCheckedUnits(graph);
  ShareComputations(graph);
  PruneDeadAssignments(graph, analysed && !current_compilation->changed);
  graph.generate();
}

void HoistInLambda(asn_lambda* lambda) {
  if (std::ranges::none_of(lambda->code, IsLoopHead)) return;
  flow_graph graph(lambda);
  HoistInvariants(graph);
  graph.generate();
}

// Whether the code is straight: of one lambda, without labels and jumps, and without a variable
// that is assigned more than once. Its propagation meets every definition before any use of it.
bool IsStraight(const asn_lambda* root) {
  return std::ranges::none_of(root->code, [](Statement statement) {
    return statement.value->kind == NodeKind::kLambda ||
           statement.value->kind == NodeKind::kLabel || JumpTarget(statement) != nullptr ||
           (statement.target != nullptr && statement.target->assigned);
  });
}

// Infers the units of straight code that the last propagation has left, after an analysis that
// only dropped what nothing needed. True when propagating it again would find nothing: when no
// statement copies an atom and inference finds what it found before that propagation.
//
// That propagation met each statement that is left in the form that it has now, after the same
// statements that it follows now, and found nothing to do with it. What it read of a statement's
// operands was the part that they hold, which it refined as it met their definitions; their
// bound values, which only atoms would make worth taking and packings worth looking into, and
// which come from the same definitions, of variables assigned once then as now; and their unit
// facts. Only the facts are found again in between, and if they are the same, so is all it reads.
bool InferUnitsOfStraightCode(asn_lambda* root) {
  ScratchVector<std::pair<asn_variable*, UnitFact>> before;
  for (Statement statement : root->code) {
    if (statement.target == nullptr) continue;
    if (statement.value->is_atom()) {
      InferUnits(root);
      return false;
    }
    before.emplace_back(statement.target, statement.target->unit_fact);
  }
  InferUnits(root);
  return std::ranges::all_of(before, [](const std::pair<asn_variable*, UnitFact>& fact) {
    return fact.first->unit_fact == fact.second;
  });
}

}  // namespace

void OptimizeTree(asn_lambda* root, bool use_flow_graph) {
  bool& changed = current_compilation->changed;
  bool& refined = current_compilation->refined;
  // The first analysis counts the statements as they come.
  int inline_budget = kInlineAllowance + kInlineGrowth * AnalyzeTree(root);
  // Whether the first propagation meets straight code.
  const bool straight = IsStraight(root);
  // Whether the flow passes have found nothing to do in the code as it stands, with what is known
  // of it. They read nothing else, so run again they would find nothing again.
  bool settled = false;
  // Whether the flow passes of the last pass changed the code.
  bool flow_changed = false;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    changed = refined = false;
    bool propagated_already = false;
    if (pass == 2 && straight && !flow_changed && IsStraight(root)) {
      propagated_already = InferUnitsOfStraightCode(root);
    } else {
      InferUnits(root);
    }
    if (propagated_already) {
      root->size = static_cast<int>(root->code.size());  // As the propagation would count it.
    } else {
      // The code that a jump on a constant skips outlives the first pass. The functions that it
      // calls may be known only after the flow passes, and its wrong argument counts still count.
      PropagateAndInline(root, inline_budget, pass > 1);
    }
    if (changed) AnalyzeTree(root);
    const bool propagated = std::exchange(changed, false);
    if (use_flow_graph) {
      settled = settled && !propagated && !refined;
      // A refinement alone leaves the analysis as it was, before the flags of some calls changed.
      const bool analysed = propagated || !refined;
      if (!settled) {
        ForEachLambda(root, [&](asn_lambda* lambda) { OptimizeLambda(lambda, analysed); });
      }
      // Code is moved last, so that nothing is moved that would have gone away.
      if (!(propagated || changed) || pass == kMaxPasses - 1) ForEachLambda(root, HoistInLambda);
      settled = !changed;
    }
    flow_changed = changed;
    if (!(propagated || changed)) break;
    // What the propagation changed has been analysed already, and the analysis of code that has not
    // changed since would be the same.
    if (changed) AnalyzeTree(root);
  }
}

}  // namespace rekon
