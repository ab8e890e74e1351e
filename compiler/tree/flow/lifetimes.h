#pragma once

#include <vector>

#include "compiler/tree/flow/flow_graph.h"

namespace rekon {

// The first and the last statement that mention a variable, counted through all the blocks.
struct Lifetime {
  int first = -1;
  int last = -1;
  bool is_temporary = false;  // It is assigned first, and nothing outside that block sees it.
};

// Numbers the variables of the graph, and puts their lifetimes in `lifetimes`, by number.
void FindLifetimes(flow_graph& graph, std::vector<Lifetime>& lifetimes);

// The same for tidy code, cut into blocks where its graph would be, and numbered as the graph would
// number it, without the graph.
void FindLifetimes(const ArenaVector<Statement>& code, std::vector<Lifetime>& lifetimes);

}  // namespace rekon
