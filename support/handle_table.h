// Owners of objects under handles that are mostly given out in increasing order.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace rekon {

// Each operation takes constant time. The room taken is one slot for each handle between the
// least and the greatest that have an object, so a handle is best not kept for long while many
// are given out after it. `Owner` is a smart pointer, or any value whose default is empty.
template <class Handle, class Owner>
class HandleTable {
 public:
  // The slot of `handle`, or null when it holds nothing.
  Owner* find(Handle handle) {
    if (handle < base_ || handle - base_ >= static_cast<Handle>(slots_.size())) return nullptr;
    Owner& slot = slots_[handle - base_];
    return slot ? &slot : nullptr;
  }
  const Owner* find(Handle handle) const { return const_cast<HandleTable*>(this)->find(handle); }
  bool contains(Handle handle) const { return find(handle) != nullptr; }

  // Replaces whatever was there.
  void set(Handle handle, Owner owner) {
    if (slots_.empty()) base_ = handle;
    for (; handle < base_; --base_) slots_.emplace_front();
    while (handle - base_ >= static_cast<Handle>(slots_.size())) slots_.emplace_back();
    slots_[handle - base_] = std::move(owner);
  }

  // Hands the object over, and leaves the slot empty.
  Owner take(Handle handle) {
    Owner* slot = find(handle);
    if (slot == nullptr) return Owner();
    Owner owner = std::move(*slot);
    *slot = Owner();
    while (!slots_.empty() && !slots_.back()) slots_.pop_back();
    for (; !slots_.empty() && !slots_.front(); ++base_) slots_.pop_front();
    return owner;
  }

  void clear() { slots_ = {}; }

 private:
  Handle base_ = 0;  // Of the first slot.
  std::deque<Owner> slots_;
};

}  // namespace rekon
