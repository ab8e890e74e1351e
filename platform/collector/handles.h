// Holders that keep a value alive from memory that the collector does not see.
#pragma once

#include <gc/gc.h>

#include <new>
#include <utility>

#include "interfaces/anyval.h"
#include "platform/collector/heap.h"

namespace rekon {

// Holds a pointer into collector memory, or null. An empty handle costs nothing.
template <class T>
class Handle {
 public:
  Handle() = default;
  explicit Handle(T* value) { *this = value; }
  Handle(const Handle& other) : Handle(other.get()) {}
  Handle(Handle&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
  ~Handle() { GC_free(slot_); }

  Handle& operator=(Handle other) noexcept {
    std::swap(slot_, other.slot_);
    return *this;
  }
  Handle& operator=(T* value) {
    if (slot_ == nullptr && value != nullptr) {
      slot_ = static_cast<T**>(heap::allocate_root(sizeof(T*)));
      if (slot_ == nullptr) throw std::bad_alloc();
    }
    if (slot_ != nullptr) *slot_ = value;
    return *this;
  }

  T* get() const { return slot_ != nullptr ? *slot_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T** slot_ = nullptr;
};

using AnyvalHandle = Handle<sAnyval>;
using ConsHandle = Handle<sCons>;

}  // namespace rekon
