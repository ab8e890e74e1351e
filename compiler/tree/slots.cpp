/*
 * Walks the code once, in step with the lifetimes found beforehand, and gives each variable a slot
 * where it is first met. A temporary hands its slot back at its last mention, and a later
 * temporary takes it before the frame grows.
 */
#include "compiler/tree/slots.h"

#include <utility>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/jumps.h"
#include "compiler/tree/flow/lifetimes.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"
#include "interfaces/instruction.h"

namespace rekon {

int AssignSlots(asn_lambda* lambda, bool tidy) {
  // Only where the blocks start matters here, which the code shows as well as a graph of it would.
  if (!tidy) TidyJumps(lambda);
  ScratchVector<Lifetime> lifetimes;
  FindLifetimes(lambda->code, lifetimes);
  int size = 0;
  for (asn_variable* parameter : lambda->parameters) parameter->slot = ++size;

  ScratchVector<int> vacant;
  int position = 0;
  const auto place = [&](asn_variable* variable) {
    // A variable of an enclosing function has no slot in this frame.
    if (variable->owner != lambda) return;
    Lifetime& life = lifetimes[variable->number];
    if (variable->slot == 0 && life.is_temporary && !vacant.empty()) {
      variable->slot = vacant.back();
      vacant.pop_back();
    } else if (variable->slot == 0) {
      variable->slot = ++size;
    }
    // Operands are visited before the target, so in t2 = t1 + 1 with t1 ending there, t2 may take
    // over t1's slot. Clearing the flag keeps a variable named twice in its last statement from
    // handing back its slot twice.
    if (life.last == position && std::exchange(life.is_temporary, false)) {
      vacant.push_back(variable->slot);
    }
  };
  for (Statement statement : lambda->code) {
    // Labels take no position, so the count advances only for the other statements.
    if (statement.value->kind == NodeKind::kLabel) continue;
    ForEachVariable(statement, place);
    ++position;
  }
  if (size >= Operand::kSlotLimit) ThrowCompileError("too many variables");
  return size;
}

}  // namespace rekon
