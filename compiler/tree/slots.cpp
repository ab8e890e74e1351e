#include "compiler/tree/slots.h"

#include <utility>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/lifetimes.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"
#include "interfaces/instruction.h"

namespace rekon {

int AssignSlots(asn_lambda* lambda) {
  flow_graph graph(lambda);
  ScratchVector<Lifetime> lifetimes;
  FindLifetimes(graph, lifetimes);
  int size = 0;
  for (asn_variable* parameter : lambda->parameters) parameter->slot = ++size;

  ScratchVector<int> vacant;
  int position = 0;
  const auto place = [&](asn_variable* variable) {
    if (variable->owner != lambda) return;
    Lifetime& life = lifetimes[variable->number];
    if (variable->slot == 0 && life.is_temporary && !vacant.empty()) {
      variable->slot = vacant.back();
      vacant.pop_back();
    } else if (variable->slot == 0) {
      variable->slot = ++size;
    }
    if (life.last == position && std::exchange(life.is_temporary, false)) {
      vacant.push_back(variable->slot);
    }
  };
  for (const basic_block& block : graph.blocks) {
    for (Statement statement : block.statements) {
      ForEachVariable(statement, place);
      ++position;
    }
  }
  if (size >= Operand::kSlotLimit) ThrowCompileError("too many variables");
  return size;
}

}  // namespace rekon
