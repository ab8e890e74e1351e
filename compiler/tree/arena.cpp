/*
 * Serves requests from a static chunk first, then from chunks linked through `previous`, fetched
 * when `arena_room` is too small. What was left of the old chunk is given up. Destroying an
 * ArenaMark goes back to an empty static chunk, even for what was allocated before the mark, so
 * marks must not nest.
 */
#include "compiler/tree/arena.h"

#include <gc/gc.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/collector/heap.h"

namespace rekon {
namespace {

constexpr std::size_t kChunkSize = 16384;
constexpr std::size_t kArenaLimit = std::size_t{1} << 29;

struct Chunk {
  Chunk* previous;
};

// Enough for most regions. Taking even one chunk for each would count as allocation, and bring on
// a collection every few thousand regions.
alignas(kArenaAlignment) char first_chunk[kChunkSize];

struct Arena {
  Chunk* newest = nullptr;
  std::size_t total = 0;
} arena;

void ArenaNewChunk(std::size_t needed) {
  // A request too big for a standard chunk gets one of its own size plus the link.
  const std::size_t size = std::max(kChunkSize, sizeof(Chunk) + needed);
  arena.total += size;
  void* memory = arena.total <= kArenaLimit ? heap::allocate_root(size) : nullptr;
  if (memory == nullptr) throw "out of memory";
  arena.newest = new (memory) Chunk{arena.newest};
  arena_room = {reinterpret_cast<char*>(arena.newest + 1), size - sizeof(Chunk)};
}

}  // namespace

constinit ArenaRoom arena_room{first_chunk, kChunkSize};

void* ArenaAllocInNewChunk(std::size_t size) {
  ArenaNewChunk(size);
  arena_room.size -= size;
  return std::exchange(arena_room.free, arena_room.free + size);
}

ArenaMark::~ArenaMark() {
  // `arena_room` tells how much of the static chunk was used only while no other chunk exists;
  // otherwise all of it is cleared.
  std::memset(first_chunk, 0, arena.newest == nullptr ? kChunkSize - arena_room.size : kChunkSize);
  while (arena.newest != nullptr) GC_free(std::exchange(arena.newest, arena.newest->previous));
  arena = {};
  arena_room = {first_chunk, kChunkSize};
}

}  // namespace rekon
