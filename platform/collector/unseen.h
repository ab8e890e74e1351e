// A pointer that the collector does not follow.
//
// The collector marks depth first, and its stack overflows on a long path of references: each
// overflow costs a scan of the whole heap. Records that an owner keeps alive in a table can refer
// to one another through these, so that marking reaches each of them from its owner in a few steps
// rather than along a path as long as the worksheet.
#pragma once

#include <cstdint>

namespace rekon {

// Whatever it points to must be kept alive, for as long as it is used through this, by a reference
// that the collector sees.
template <class T>
class Unseen {
 public:
  Unseen(T* pointer = nullptr) : bits_(~reinterpret_cast<std::uintptr_t>(pointer)) {}

  T* get() const { return reinterpret_cast<T*>(~bits_); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

 private:
  std::uintptr_t bits_;  // The complement, which never looks like an address in the heap.
};

}  // namespace rekon
