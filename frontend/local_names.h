// The names that a region binds for itself. A block's relations are written in other regions, and
// yet are to be read as if they stood at the block-closing call.
#pragma once

#include "frontend/syntax.h"

namespace rekon {

// Whether `form` is a function, a "-let", a sum or a product that gives `name` its own meaning.
bool rebinds(sAnyval* form, std::string_view name);

// The identifiers that "-let", loops, sums, products and assignments have bound where `place`, a
// part of `region`, stands. Parameters of functions are not among them.
sCons* localsAt(IovAllocator* alloc, sAnyval* region, const sAnyval* place);

}  // namespace rekon
