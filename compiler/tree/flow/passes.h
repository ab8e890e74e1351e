// The passes over the flow graph of one lambda. Each needs an analysed tree, and calls MarkChanged
// when it has done something. Besides the code and the analysis they read only the part that a
// variable holds and the flags of a call (see MarkRefined).
//
// All of them take a volatile variable to be read and assigned by any call that runs compiled code.
#pragma once

#include <span>

#include "compiler/tree/flow/flow_graph.h"

namespace rekon {

// Replaces a variable by a constant, or by a stable unit, that every definition reaching it
// assigns.
void PropagateReachingDefinitions(flow_graph& graph);

// Replaces the unit of an argument or a result by a constant, wherever a check has shown it to be
// so.
void PropagateCheckedUnits(flow_graph& graph);

// Computes each value of a block once, and reads it from the variable that has held it longest.
void ShareComputations(flow_graph& graph);

// With `analysed`, the last analysis has seen the code and the flags of its calls as they are now.
void PruneDeadAssignments(flow_graph& graph, bool analysed);

// Moves what is the same in every turn of a loop to its preheader, innermost loops first.
void HoistInvariants(flow_graph& graph);

// Computes `t := f(...); x := t` straight into x. This makes stable variables disappear, so it
// comes after all optimisation.
void CoalesceCopies(flow_graph& graph);

// Moves a copy at the end of a loop, which only the code after the loop reads, out to there. The
// value of a loop would otherwise be a second name for an array that the next turn stores into.
void SinkLoopResults(flow_graph& graph);

// Whether the pass of the same name may change the code of a lambda that is one block, which the
// graph would not change before it. False when the pass is known to leave such code as it is.
bool MayPropagateCheckedUnits(std::span<const Statement> block);
bool MayShareComputations(std::span<const Statement> block);
bool MayPruneDeadAssignments(std::span<const Statement> block, bool analysed);

}  // namespace rekon
