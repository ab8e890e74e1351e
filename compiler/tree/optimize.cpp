#include "compiler/tree/optimize.h"

#include <algorithm>
#include <utility>

#include "compiler/tree/analyze.h"
#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/propagate.h"
#include "compiler/tree/statements.h"
#include "compiler/tree/unit_facts.h"

namespace rekon {
namespace {

// The code is right after any pass, so stopping early only costs speed.
constexpr int kMaxPasses = 16;

// Inlining may let a program grow by this many statements, and by this factor.
constexpr int kInlineAllowance = 1000;
constexpr int kInlineGrowth = 4;

// With `analysed`, the last analysis has seen the code and its flags as they were when this round
// of the flow passes started.
void OptimizeLambda(asn_lambda* lambda, bool analysed) {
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

}  // namespace

void OptimizeTree(asn_lambda* root, bool use_flow_graph) {
  int inline_budget = kInlineAllowance;
  ForEachLambda(root, [&](const asn_lambda* lambda) {
    inline_budget += kInlineGrowth * static_cast<int>(lambda->code.size());
  });
  bool& changed = current_compilation->changed;
  bool& refined = current_compilation->refined;
  AnalyzeTree(root);
  // Whether the flow passes have found nothing to do in the code as it stands, with what is known
  // of it. They read nothing else, so run again they would find nothing again.
  bool settled = false;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    changed = refined = false;
    InferUnits(root);
    // The code that a jump on a constant skips outlives the first pass. The functions that it
    // calls may be known only after the flow passes, and its wrong argument counts still count.
    PropagateAndInline(root, inline_budget, pass > 1);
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
    if (!(propagated || changed)) break;
    // What the propagation changed has been analysed already, and the analysis of code that has not
    // changed since would be the same.
    if (changed) AnalyzeTree(root);
  }
}

}  // namespace rekon
