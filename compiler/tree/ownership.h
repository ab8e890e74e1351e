// Keeps arrays values, although a store writes in place.
//
// To the optimiser a store is a pure function from one array to another. This pass makes that true:
// a store copies an array that is marked as shared, so the pass marks an array wherever a second
// way to reach it may come about. An array that a loop fills is copied at most once, on its way in.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Answers whether it may have changed the code: it leaves code in which nothing is written to
// alone.
bool MarkSharedArrays(asn_lambda* root);

}  // namespace rekon
