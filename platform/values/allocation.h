// Objects in collector memory. A refused request throws std::bad_alloc.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "interfaces/collector.h"
#include "platform/values/failure.h"

namespace rekon {

// Zeroed memory that is scanned for pointers.
inline void* gc_allocate(IovAllocator* gc, std::size_t size) {
  void* memory;
  if (FAILED(gc->gcAlloc(&memory, size))) throw_gc_alloc_failure();
  return memory;
}

// Zeroed memory that is not scanned, in whole doubles and never empty, for an object that points to
// nothing but itself: the collector then never reads it through.
inline void* gc_allocate_unscanned(IovAllocator* gc, std::size_t size) {
  double* memory;
  const std::size_t doubles =
      (std::max<std::size_t>(size, 1) + sizeof(double) - 1) / sizeof(double);
  if (size > PTRDIFF_MAX || FAILED(gc->mkDblVec(&memory, doubles))) throw_gc_alloc_failure();
  return memory;
}

// A new T. Its destructor never runs, so it must own nothing but collector memory.
template <class T, class... Args>
T* gc_new(IovAllocator* gc, Args&&... args) {
  return new (gc_allocate(gc, sizeof(T))) T(std::forward<Args>(args)...);
}

// `count` elements of all-zero bytes.
template <class T>
T* gc_array(IovAllocator* gc, std::size_t count) {
  if (count > PTRDIFF_MAX / sizeof(T)) throw_gc_alloc_failure();
  return static_cast<T*>(gc_allocate(gc, count * sizeof(T)));
}

// A new record with the given leading fields; the others are zero.
template <class T, class... Fields>
T* gc_record(IovAllocator* gc, Fields... fields) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
  return new (gc_allocate(gc, sizeof(T))) T{{}, fields...};
#pragma GCC diagnostic pop
}

}  // namespace rekon
