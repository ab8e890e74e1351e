#include "platform/collector/heap.h"

#define GC_THREADS  // Only to be able to say that there are none.
#define GC_NO_THREAD_REDIRECTS
#include <fcntl.h>
#include <gc/gc.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rekon::heap {
namespace {

constexpr std::size_t kGranule = GC_GRANULE_BYTES;
constexpr std::size_t kLargestPooled = 256;
// A collection has a fixed cost, which this much allocation makes small.
constexpr std::size_t kLeastBetweenCollections = 4 << 20;

// Small objects are taken from libgc a block at a time. They are of a kind of their own, because it
// pads its ordinary ones by a byte, which would double the size of a cell.
int pooled_kind;
std::array<void*, kLargestPooled / kGranule + 1> pools;  // By size in granules.

// Pointer-free objects are pooled as well. Their free lists would run through memory that is not
// scanned, so that the collector would take back all but the first; each pool keeps its objects in
// an array of its own instead, which it does scan. A pool holds what libgc hands out at once: at
// most a block of 4 KiB.
constexpr std::size_t kLargestUnscannedPooled = 1024;
constexpr std::size_t kBlock = 4096;
struct UnscannedPool {
  std::array<void*, kBlock / kGranule> objects;
  std::size_t count;
};
std::array<UnscannedPool, kLargestUnscannedPooled / kGranule + 1> unscanned_pools;

std::size_t size_limit;
unsigned long stress_period;  // Of $REKON_GC_STRESS: collect at every nth allocation.
unsigned long allocations;

// A sheet of many regions keeps hundreds of megabytes of small objects alive, and an edit visits a
// few of them for each region, all over the heap. On pages of 4 KiB nearly each of those visits
// misses the translation cache as well; huge pages, where the system has them, take most of that
// cost away. libgc does not say where its memory lies, so once it has grown, the anonymous mappings
// that lie within its bounds are advised, before it touches their new pages. Where the system has
// no huge pages, or gives them to every mapping anyway, the advice changes nothing.
class HugePageAdvice {
 public:
  static void after_growth(GC_word /*heap_size*/) {
    const auto low = reinterpret_cast<std::uintptr_t>(GC_least_plausible_heap_addr);
    const auto high = reinterpret_cast<std::uintptr_t>(GC_greatest_plausible_heap_addr);
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    HugePageAdvice advice(maps);
    while (const char* line = advice.next_line()) advise(line, low, high);
    close(maps);
  }

 private:
  explicit HugePageAdvice(int fd) : fd_(fd) {}

  // "start-end perms offset dev inode [path]", in hexadecimal but for the inode.
  static void advise(const char* line, std::uintptr_t low, std::uintptr_t high) {
    char* rest = nullptr;
    const std::uintptr_t start = std::strtoull(line, &rest, 16);
    const std::uintptr_t end = std::strtoull(rest + 1, &rest, 16);
    constexpr std::uintptr_t kHugePage = 2 << 20;
    if (end - start < kHugePage || start < low || end > high + 1) return;
    char perms[5] = {};
    unsigned long long offset = 0, inode = 0;
    char device[16] = {};
    if (std::sscanf(rest, " %4s %llx %15s %llu", perms, &offset, device, &inode) != 4) return;
    if (std::strcmp(perms, "rw-p") != 0 || inode != 0) return;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }

  // The next whole line, without its end; null at the end of the file. A line too long for the
  // buffer, which only a long path can make, is skipped.
  const char* next_line() {
    for (;;) {
      if (char* end = static_cast<char*>(std::memchr(buffer_ + begin_, '\n', size_ - begin_))) {
        *end = '\0';
        const char* line = buffer_ + begin_;
        begin_ = end + 1 - buffer_;
        if (!std::exchange(skipping_, false)) return line;
        continue;
      }
      if (begin_ == 0 && size_ == sizeof buffer_) {
        skipping_ = true;
        size_ = 0;
      }
      std::memmove(buffer_, buffer_ + begin_, size_ - begin_);
      size_ -= begin_;
      begin_ = 0;
      const ssize_t got = read(fd_, buffer_ + size_, sizeof buffer_ - size_);
      if (got <= 0) return nullptr;
      size_ += static_cast<std::size_t>(got);
    }
  }

  int fd_;
  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t size_ = 0;
  bool skipping_ = false;  // The rest of an overlong line.
};

[[gnu::constructor]] void start() {
  GC_set_all_interior_pointers(1);
  GC_set_markers_count(1);
  GC_set_warn_proc(GC_ignore_warn_proc);
  GC_INIT();
  pooled_kind = GC_new_kind(GC_new_free_list(), GC_DS_LENGTH, /*add_size=*/1, /*clear=*/1);
  GC_set_min_bytes_allocd(kLeastBetweenCollections);
  GC_set_on_heap_resize(HugePageAdvice::after_growth);

  // Running out must end in a refusal, well before the machine starts to swap.
  size_limit = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 2;
  if (std::getenv("GC_MAXIMUM_HEAP_SIZE") == nullptr) GC_set_max_heap_size(size_limit);

  if (const char* period = std::getenv("REKON_GC_STRESS")) {
    stress_period = std::strtoul(period, nullptr, 10);
  }
}

// libgc spaces collections by its own measure of the heap, in which the memory that it scans counts
// twice and the rest a quarter: the next collection comes once a share of that measure, a third as
// it is set up, has been allocated again. What of that is garbage waits for the collection, and is
// what the spacing costs in memory. While much of what is allocated survives, as while a sheet is
// loaded, collecting that often mostly marks the same objects again. Once a third or more of what
// was allocated between the last two collections has survived, the share is half, which leaves no
// more garbage waiting than a third would if nothing survived.
class Pacing {
 public:
  // Looks at the last collection, once, before the allocation that follows it.
  void follow() {
    const GC_word collection = GC_get_gc_no();
    if (collection == seen_) [[likely]]
      return;
    seen_ = collection;
    GC_prof_stats_s stats{};
    GC_get_prof_stats(&stats, sizeof stats);
    // Of whole blocks, so it counts the garbage in blocks that still hold live objects too.
    const GC_word in_use = stats.heapsize_full - stats.free_bytes_full;
    const GC_word allocated = stats.allocd_bytes_before_gc;
    const bool growing = allocated > allocated_ && in_use > in_use_ &&
                         3 * (in_use - in_use_) >= allocated - allocated_;
    in_use_ = in_use;
    allocated_ = allocated;
    GC_set_free_space_divisor(growing ? 2 : 3);
  }

 private:
  GC_word seen_ = 0;
  GC_word in_use_ = 0;
  GC_word allocated_ = 0;
};

Pacing pacing;

void apply_stress() {
  if (stress_period != 0 && ++allocations % stress_period == 0) [[unlikely]] {
    GC_gcollect();
  }
}

// A full heap is collected before a request is refused. libgc's own retries do not do: once they
// have failed it stops trying, though the work that filled the heap has been given up since.
template <class Request>
void* insist(Request request) {
  pacing.follow();
  if (void* memory = request()) [[likely]]
    return memory;
  GC_gcollect_and_unmap();
  return request();
}

// The whole pages of a huge block are left to the system, which clears each when it is first used.
// Touching them all here would take seconds that nothing could interrupt.
void* clear(void* memory, std::size_t size) {
  constexpr std::size_t kHuge = 32 << 20;
  if (size < kHuge) return std::memset(memory, 0, size);
  const std::size_t in_pages = size - size % sysconf(_SC_PAGESIZE);
  // It refuses a block that does not start a page.
  const std::size_t done = madvise(memory, in_pages, MADV_DONTNEED) == 0 ? in_pages : 0;
  std::memset(static_cast<char*>(memory) + done, 0, size - done);
  return memory;
}

void* take_from(void*& pool) {
  void* object = pool;
  pool = GC_NEXT(object);
  GC_NEXT(object) = nullptr;
  return object;
}

// Everything but a small object from a pool that has one, which is nearly every allocation: that
// one needs no call and no frame of its own.
[[gnu::noinline]] void* allocate_slowly(std::size_t size) {
  apply_stress();
  if (size == 0 || size > kLargestPooled) {
    return size <= size_limit ? insist([=] { return GC_malloc(size); }) : nullptr;
  }

  const std::size_t granules = (size + kGranule - 1) / kGranule;
  void*& pool = pools[granules];
  if (pool == nullptr) {
    const auto refill = [&] {
      GC_generic_malloc_many(granules * kGranule, pooled_kind, &pool);
      return pool;
    };
    if (insist(refill) == nullptr) return nullptr;
  }
  return take_from(pool);
}

}  // namespace

void* allocate(std::size_t size) {
  // Sizes from 1 to the largest pooled one; under stress every allocation is counted.
  if (size - 1 < kLargestPooled && stress_period == 0) [[likely]] {
    void*& pool = pools[(size + kGranule - 1) / kGranule];
    if (pool != nullptr) [[likely]]
      return take_from(pool);
  }
  return allocate_slowly(size);
}

namespace {

void* take_from(UnscannedPool& pool) { return std::exchange(pool.objects[--pool.count], nullptr); }

[[gnu::noinline]] void* allocate_unscanned_slowly(std::size_t size) {
  apply_stress();
  if (size == 0 || size > kLargestUnscannedPooled) {
    void* memory = size <= size_limit ? insist([=] { return GC_malloc_atomic(size); }) : nullptr;
    return memory != nullptr ? clear(memory, size) : nullptr;
  }

  const std::size_t granules = (size + kGranule - 1) / kGranule;
  UnscannedPool& pool = unscanned_pools[granules];
  if (pool.count == 0) {
    void* list = nullptr;
    const auto refill = [&] {
      GC_generic_malloc_many(granules * kGranule, GC_I_PTRFREE, &list);
      return list;
    };
    if (insist(refill) == nullptr) return nullptr;
    // Any that do not fit are left to the collector.
    for (; list != nullptr && pool.count < pool.objects.size(); list = GC_NEXT(list)) {
      pool.objects[pool.count++] = list;
    }
  }
  return std::memset(take_from(pool), 0, size);
}

}  // namespace

void* allocate_unscanned(std::size_t size) {
  if (size - 1 < kLargestUnscannedPooled && stress_period == 0) [[likely]] {
    UnscannedPool& pool = unscanned_pools[(size + kGranule - 1) / kGranule];
    if (pool.count != 0) [[likely]]
      return std::memset(take_from(pool), 0, size);
  }
  return allocate_unscanned_slowly(size);
}

void* allocate_root(std::size_t size) {
  return insist([=] { return GC_malloc_uncollectable(size); });
}

}  // namespace rekon::heap
