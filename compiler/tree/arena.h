// The memory of one compilation. Nodes are never freed one by one and their destructors never run.
// The collector scans the arena, so a node keeps the values that it points at alive.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace rekon {

// What is left of the newest chunk. Most allocations take from it, and are made where they are
// asked for; only the one that does not fit goes out to fetch a chunk.
struct ArenaRoom {
  char* free;
  std::size_t size;
};
extern ArenaRoom arena_room;

inline constexpr std::size_t kArenaAlignment = alignof(void*);

void* ArenaAllocInNewChunk(std::size_t size);

// Throws the text "out of memory" when the compilation has grown beyond all reason.
inline void* ArenaAlloc(std::size_t size) {
  size = (size + kArenaAlignment - 1) / kArenaAlignment * kArenaAlignment;
  if (size > arena_room.size) [[unlikely]]
    return ArenaAllocInNewChunk(size);
  arena_room.size -= size;
  return std::exchange(arena_room.free, arena_room.free + size);
}

// Frees everything that was allocated during its life.
class ArenaMark {
 public:
  ArenaMark() = default;
  ArenaMark(const ArenaMark&) = delete;
  ArenaMark& operator=(const ArenaMark&) = delete;
  ~ArenaMark();
};

template <class T>
struct ArenaAllocator {
  using value_type = T;

  ArenaAllocator() = default;
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>&) {}

  T* allocate(std::size_t count) { return static_cast<T*>(ArenaAlloc(count * sizeof(T))); }
  void deallocate(T*, std::size_t) {}
  bool operator==(const ArenaAllocator&) const = default;
};

// The container for the members of nodes. A pass keeps its own scratch data on the ordinary heap.
template <class T>
using ArenaVector = std::vector<T, ArenaAllocator<T>>;

}  // namespace rekon
