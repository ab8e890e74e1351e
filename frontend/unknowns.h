// The names that a block-closing call asks the solver to find.
#pragma once

#include "frontend/syntax.h"

namespace rekon {

// The identifiers in `arguments` that are not in `seen` yet, in order of appearance; they join it.
// A number in place of an unknown throws PPError.
sCons* collectUnknownsOfList(IovAllocator* alloc, const sCons* arguments, NameSet& seen);

// Each argument as a function of the unknowns that first appear in it, the last of them first.
sCons* unknownLambdas(IovAllocator* alloc, const sCons* arguments);

}  // namespace rekon
