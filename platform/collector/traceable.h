// Containers and heap objects whose contents the collector sees. They are freed as usual.
#pragma once

#include <gc/gc.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/collector/heap.h"

namespace rekon {

// A base for a class made with `new` whose fields hold values.
struct Traceable {
  static void* operator new(std::size_t size) {
    void* memory = heap::allocate_root(size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  static void operator delete(void* memory) { GC_free(memory); }
};

template <class T>
struct TraceableAllocator {
  using value_type = T;

  TraceableAllocator() = default;
  template <class U>
  TraceableAllocator(const TraceableAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > PTRDIFF_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(Traceable::operator new(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t) { Traceable::operator delete(memory); }

  bool operator==(const TraceableAllocator&) const = default;
};

template <class T>
using TracedVector = std::vector<T, TraceableAllocator<T>>;

template <class Key, class T, class Less = std::less<>>
using TracedMap = std::map<Key, T, Less, TraceableAllocator<std::pair<const Key, T>>>;

template <class Key, class T, class Hash = std::hash<Key>>
using TracedHashMap =
    std::unordered_map<Key, T, Hash, std::equal_to<>, TraceableAllocator<std::pair<const Key, T>>>;

}  // namespace rekon
