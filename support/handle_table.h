// Owners of objects under handles that are mostly given out in increasing order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace rekon {

// Each operation takes constant time, amortised. The room taken is one slot for each handle
// between the least and the greatest that have an object, so a handle is best not kept for long
// while many are given out after it. `Owner` is a smart pointer, or any value whose default is
// empty.
//
// The slots lie in one vector, which may have room before the first of them, so that finding a
// handle is a subtraction and an index, and a handle below the first costs no more than one above
// the last.
template <class Handle, class Owner>
class HandleTable {
 public:
  // The slot of `handle`, or null when it holds nothing.
  Owner* find(Handle handle) {
    if (handle < base_ || handle - base_ >= size()) return nullptr;
    Owner& slot = slots_[first_ + static_cast<std::size_t>(handle - base_)];
    return slot ? &slot : nullptr;
  }
  const Owner* find(Handle handle) const { return const_cast<HandleTable*>(this)->find(handle); }
  bool contains(Handle handle) const { return find(handle) != nullptr; }

  // Replaces whatever was there.
  void set(Handle handle, Owner owner) {
    if (size() == 0) {
      clear();
      base_ = handle;
    }
    if (handle < base_) make_room_before(base_ - handle);
    while (handle - base_ >= size()) slots_.emplace_back();
    slots_[first_ + static_cast<std::size_t>(handle - base_)] = std::move(owner);
  }

  // Hands the object over, and leaves the slot empty.
  Owner take(Handle handle) {
    Owner* slot = find(handle);
    if (slot == nullptr) return Owner();
    Owner owner = std::move(*slot);
    *slot = Owner();
    while (size() > 0 && !slots_.back()) slots_.pop_back();
    for (; size() > 0 && !slots_[first_]; ++base_) ++first_;
    // The room before the first slot is given back once it is well beyond that of the slots.
    if (size() == 0) {
      clear();
    } else if (first_ > 2 * (slots_.size() - first_) + kSpare) {
      slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(first_));
      first_ = 0;
    }
    return owner;
  }

  void clear() {
    std::vector<Owner>().swap(slots_);
    first_ = 0;
  }

 private:
  static constexpr std::size_t kSpare = 64;

  Handle size() const { return static_cast<Handle>(slots_.size() - first_); }

  // Empty slots for the `count` handles below the first.
  void make_room_before(Handle count) {
    const auto wanted = static_cast<std::size_t>(count);
    if (wanted > first_) {
      // As much room again before them as there are slots, so that going on downwards is cheap.
      const std::size_t spare = slots_.size() - first_ + kSpare;
      std::vector<Owner> moved(wanted - first_ + spare);
      moved.reserve(moved.size() + slots_.size());
      for (Owner& slot : slots_) moved.push_back(std::move(slot));
      first_ += moved.size() - slots_.size();
      slots_ = std::move(moved);
    }
    first_ -= wanted;
    base_ -= count;
  }

  Handle base_ = 0;        // Of the first slot.
  std::size_t first_ = 0;  // Where the first slot lies in `slots_`; those before it are empty.
  std::vector<Owner> slots_;
};

}  // namespace rekon
