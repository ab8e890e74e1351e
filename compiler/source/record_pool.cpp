#include "compiler/source/record_pool.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "interfaces/values.h"

namespace rekon {
namespace {

// The collector hands out memory in steps of this many bytes, and a record of the same number of
// steps comes from the same place.
constexpr std::size_t kStep = 16;

// Enough for the records of a large expression. One record is linked to the next through its first
// word; the rest of it is zero.
struct Kept {
  void* first = nullptr;
  std::size_t count = 0;
};
constexpr std::size_t kMostKept = 256;
constinit std::array<Kept, 6> kept{};

std::size_t steps_of(std::size_t size) { return (size + kStep - 1) / kStep; }

void* take(std::size_t size) {
  const std::size_t steps = steps_of(size);
  if (steps >= kept.size()) return nullptr;
  Kept& list = kept[steps];
  void* record = list.first;
  if (record == nullptr) return nullptr;
  list.first = *static_cast<void**>(record);
  --list.count;
  *static_cast<void**>(record) = nullptr;
  return record;
}

}  // namespace

bool KeepForReuse(void* record, std::size_t size) {
  const std::size_t steps = steps_of(size);
  if (size == 0 || steps >= kept.size() || kept[steps].count == kMostKept) return false;
  Kept& list = kept[steps];
  // Nothing that it pointed at is kept alive by it while it waits. It is cleared a step at a time,
  // each of a size known here, which takes no call.
  for (std::size_t step = 0; step < steps; ++step) {
    std::memset(static_cast<std::byte*>(record) + step * kStep, 0, kStep);
  }
  *static_cast<void**>(record) = list.first;
  list.first = record;
  ++list.count;
  return true;
}

HRESULT RecyclingAllocator::gcAlloc(void** out, std::size_t size) {
  if (void* record = take(size)) {
    *out = record;
    return S_OK;
  }
  return inner_->gcAlloc(out, size);
}

HRESULT RecyclingAllocator::mkCons(sCons** out) {
  if (void* cell = take(sizeof(sCons))) {
    *out = static_cast<sCons*>(cell);
    return S_OK;
  }
  return inner_->mkCons(out);
}

}  // namespace rekon
