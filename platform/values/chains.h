// Building and measuring chains of cells.
#pragma once

#include <initializer_list>

#include "platform/values/constructors.h"

namespace rekon {

inline int list_length(const sCons* cells) {
  int length = 0;
  for (; cells != nullptr; cells = cells->_tl) ++length;
  return length;
}

// Builds a chain from its first element to its last. It must live where the collector sees it,
// which a local variable does.
class ChainBuilder {
 public:
  explicit ChainBuilder(IovAllocator* gc) : gc_(gc) {}

  ChainBuilder& append(sAnyval* value) {
    sCons* cell = Cons::mk(gc_, value, nullptr);
    (last_ != nullptr ? last_->_tl : first_) = cell;
    last_ = cell;
    return *this;
  }
  ChainBuilder& append_all(const sCons* cells) {
    for (sAnyval* value : elements(cells)) append(value);
    return *this;
  }

  sCons* cells() const { return first_; }
  sList* list(LocationTag tag = 0) const { return aList::mk(gc_, first_, tag); }

 private:
  IovAllocator* gc_;
  sCons* first_ = nullptr;
  sCons* last_ = nullptr;
};

sCons* make_chain(IovAllocator* gc, std::initializer_list<sAnyval*> values);

// A new chain of the elements of both; neither is changed.
sCons* cAppendToList(IovAllocator* gc, const sCons* front, const sCons* back);

// The same without repeats. Identifiers are compared by name, everything else by address.
sCons* UniqueifyList(IovAllocator* gc, const sCons* front, const sCons* back);

}  // namespace rekon
