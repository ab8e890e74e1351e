#include "support/list.h"

#include <utility>

namespace rekon {

sAnyval* list_nth(const sCons* cells, int n) {
  for (sAnyval* element : elements(cells)) {
    if (n-- <= 0) return element;
  }
  return nullptr;
}

sCons* list_reverse_copy(IovAllocator* alloc, const sCons* cells) {
  sCons* reversed = nullptr;
  for (sAnyval* element : elements(cells)) reversed = Cons::mk(alloc, element, reversed);
  return reversed;
}

sCons* list_nreverse(sCons* cells) {
  sCons* reversed = nullptr;
  while (cells != nullptr) {
    sCons* rest = std::exchange(cells->_tl, reversed);
    reversed = std::exchange(cells, rest);
  }
  return reversed;
}

}  // namespace rekon
