// Cons chains. Null is the empty chain, and every helper accepts it.
#pragma once

#include <concepts>

#include "interfaces/collector.h"

namespace rekon {

int list_length(const sCons* cells);

// The element of cell `n`, counted from 0: null past the end, the first for a negative `n`.
sAnyval* list_nth(const sCons* cells, int n);

sCons* list_reverse_copy(IovAllocator* alloc, const sCons* cells);

// Reverses in place, and answers the new first cell.
sCons* list_nreverse(sCons* cells);

// Builds a chain from front to back. It must live where the collector sees it, as on the stack.
class ListBuilder {
 public:
  explicit ListBuilder(IovAllocator* alloc) : alloc_(alloc) {}

  void append(sAnyval* value);
  // Appends the elements of `cells`, which stay as they are.
  void append_all(const sCons* cells);

  sCons* cells() const { return first_; }

 private:
  IovAllocator* alloc_;
  sCons* first_ = nullptr;
  sCons* last_ = nullptr;
};

// The chain of `values`, in order.
template <std::convertible_to<sAnyval*>... Values>
sCons* make_list(IovAllocator* alloc, Values... values) {
  ListBuilder list(alloc);
  (list.append(values), ...);
  return list.cells();
}

// The chain of what `transform` makes of each element, called from first to last.
template <class Transform>
sCons* list_map(IovAllocator* alloc, const sCons* cells, Transform transform) {
  ListBuilder list(alloc);
  for (sAnyval* element : elements(cells)) list.append(transform(element));
  return list.cells();
}

}  // namespace rekon
