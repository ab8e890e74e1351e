// Cons chains. Null is the empty chain, and every helper accepts it.
#pragma once

#include <concepts>

#include "platform/values/chains.h"

namespace rekon {

// The element of cell `n`, counted from 0: null past the end, the first for a negative `n`.
sAnyval* list_nth(const sCons* cells, int n);

sCons* list_reverse_copy(IovAllocator* alloc, const sCons* cells);

// Reverses in place, and answers the new first cell.
sCons* list_nreverse(sCons* cells);

// The chain of `values`, in order.
template <std::convertible_to<sAnyval*>... Values>
sCons* make_list(IovAllocator* alloc, Values... values) {
  return make_chain(alloc, {values...});
}

// The chain of what `transform` makes of each element, called from first to last.
template <class Transform>
sCons* list_map(IovAllocator* alloc, const sCons* cells, Transform transform) {
  ChainBuilder list(alloc);
  for (sAnyval* element : elements(cells)) list.append(transform(element));
  return list.cells();
}

}  // namespace rekon
