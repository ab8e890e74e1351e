/*
 * Checks what the garbage collector keeps and what it frees. Most tests make a batch of numbers
 * through `Watched`, hand each to some kind of holder, collect and count the survivors, then
 * release the holders and count again. While held, the whole batch must survive; afterwards a
 * small remainder is accepted. Other tests look at the memory itself: that it comes zeroed, keeps
 * its contents and is refused cleanly when there is not enough. The collector is shared by the
 * whole process, so the test that limits the heap lifts the limit at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/collector/handles.h"
#include "platform/collector/stack_roots.h"
#include "platform/collector/traceable.h"
#include "platform/values/cells.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// Makes numbers and tells how many are still alive, without keeping them so itself.
class Watched {
 public:
  // `mostly_freed` accepts fewer than a quarter of these, that is, at most 49 numbers kept by
  // accident.
  static constexpr int kCount = 200;

  // The collector knows the addresses of these slots and would later write null into freed memory
  // if they stayed registered.
  ~Watched() {
    for (void*& link : links_) GC_unregister_disappearing_link(&link);
  }

  // Hands each number to `keep(k, number)`.
  template <class Keep>
  [[gnu::noinline]] void make(Keep keep) {
    // The loop has a stack frame of its own, so its leftover pointers do not stay in the frame of
    // the test, where a conservative scan would find them.
    for (int k = 0; k < kCount; ++k) {
      sComplex* number = make_number(gc(), k);
      // The slots are in ordinary heap memory, which libgc does not scan, so they keep nothing
      // alive. Registering a slot makes the collector set it to null once its number is dead.
      links_[k] = number;
      GC_general_register_disappearing_link(&links_[k], number);
      keep(k, number);
    }
  }

  int survivors() const {
    collect_and_overwrite();
    return kCount - std::count(links_.begin(), links_.end(), nullptr);
  }
  // A conservative collector may keep a few by accident.
  bool mostly_freed() const { return survivors() < kCount / 4; }

 private:
  // Sized once and never resized, since the collector holds the addresses of the elements.
  std::vector<void*> links_ = std::vector<void*>(kCount);
};

TEST(Collector, ABoxedCellKeepsItsValueUntilItIsOverwritten) {
  Watched watched;
  sMatrix* matrix = make_matrix(gc(), 0, 1);
  watched.make([&](int k, sAnyval* value) {
    // Growing by one row at a time also checks that the boxed cells stored earlier survive each
    // growth.
    matrix_grow(gc(), matrix, k + 1, 1);
    matrix_store_boxed(gc(), matrix, k, 0, value);
  });
  EXPECT_EQ(watched.survivors(), Watched::kCount);
  // A plain number written over a boxed cell has to drop the pointer as well, or the old value
  // would stay reachable.
  for (int k = 0; k < Watched::kCount; ++k) matrix_store_complex(gc(), matrix, k, 0, {1, 0});
  EXPECT_TRUE(watched.mostly_freed());
  // Using the matrix after the last collection keeps it alive until then, so the numbers were
  // freed because of the overwriting and not along with their matrix.
  EXPECT_EQ(matrix->rows(), Watched::kCount);
}

TEST(Collector, TheServicesHandlesKeepValuesUntilRemoved) {
  Watched watched;
  std::vector<sAnyval**> values(Watched::kCount / 2);
  std::vector<sCons**> chains(Watched::kCount / 2);
  watched.make([&](int k, sAnyval* value) {
    // Even numbers go to plain handles and odd ones to chains: 6 fills `values[3]` and 7 fills
    // `chains[3]`.
    if (k % 2 == 0) {
      collector()->AllocHandle(&values[k / 2]);
      *values[k / 2] = value;
    } else {
      // The number hangs on the second link, so the collector must follow the tail of the chain to
      // find it.
      collector()->AllocConsHandle(&chains[k / 2]);
      *chains[k / 2] = Cons::mk(gc(), nullptr, Cons::mk(gc(), value, nullptr));
    }
  });
  EXPECT_EQ(watched.survivors(), Watched::kCount);
  for (sAnyval** handle : values) collector()->RemoveHandle(handle);
  for (sCons** handle : chains) collector()->RemoveConsHandle(handle);
  EXPECT_TRUE(watched.mostly_freed());
}

TEST(Collector, HoldersAndTracedContainersKeepValuesWhileTheyLive) {
  struct Holder : Traceable {
    sAnyval* value;
  };
  Watched watched;
  {
    // The four holders share this block, so all of them are gone before the last count. Each gets
    // 50 of the 200 numbers.
    std::vector<AnyvalHandle> handles;
    std::vector<std::unique_ptr<Holder>> objects;
    TracedVector<sAnyval*> vector;
    TracedHashMap<int, sAnyval*> map;
    watched.make([&](int k, sAnyval* value) {
      // Only a copy of this handle is stored, and the original dies with the call, so a copy has
      // to keep the value by itself.
      const AnyvalHandle original(value);
      if (k % 4 == 0) handles.push_back(original);
      if (k % 4 == 1) objects.emplace_back(new Holder{{}, value});
      if (k % 4 == 2) vector.push_back(value);
      if (k % 4 == 3) map[k] = value;
    });
    EXPECT_EQ(watched.survivors(), Watched::kCount);
  }
  EXPECT_TRUE(watched.mostly_freed());
}

TEST(Collector, ScansTheLivePartOfEveryRegisteredStack) {
  // The live part runs from `top` to `end`, so `slots[1]` is on the stack and `slots[0]` has been
  // popped. Both pointers lead into the object itself, which therefore must not be moved or
  // copied.
  struct Stack {
    sAnyval* slots[2];
    void* top = slots + 1;
    void* end = slots + 2;
  };
  std::vector<Stack> stacks(20'000);  // More than libgc has root sets, or room on its mark stack.
  for (Stack& stack : stacks) collector()->set_stack_root(&stack.top, &stack.end);
  Watched live, popped;
  // Every hundredth stack gets a number, up to stack 19,900 for the last, so skipping any large
  // part of the registered stacks would lose some.
  live.make([&](int k, sAnyval* value) { stacks[k * 100].slots[1] = value; });
  popped.make([&](int k, sAnyval* value) { stacks[k * 100].slots[0] = value; });
  EXPECT_EQ(live.survivors(), Watched::kCount);
  EXPECT_TRUE(popped.mostly_freed());

  // Unregistering must come before the vector goes, as the collector would otherwise read freed
  // stacks. The slots still hold their pointers, but these no longer count.
  for (auto stack = stacks.rbegin(); stack != stacks.rend(); ++stack) ov_delete_stack(&stack->end);
  EXPECT_TRUE(live.mostly_freed());
}

TEST(Collector, ReusedMemoryComesZeroed) {
  collect_and_overwrite();
  collector()->Collect();
  for (std::size_t size = 1; size < 600; size += 7) {
    char* bytes = gc_array<char>(gc(), size);
    double* numbers = aMatrix::mkDbl(gc(), size);
    EXPECT_EQ(std::count(bytes, bytes + size, 0), size);
    EXPECT_EQ(std::count(numbers, numbers + size, 0), size);
    // Dirties the memory before giving it back, so that a later request served from it without
    // clearing would show ones.
    std::fill_n(numbers, size, 1);
    gc()->gcFree(numbers);
  }
}

// Memory without pointers is handed out from pools too: what waits in a pool must stay out of the
// collector's hands, and so must what has been handed out.
TEST(Collector, KeepsWhatIsHeldOfMemoryWithoutPointers) {
  constexpr int kCount = 300;
  constexpr int kLength = 8;
  double** held = gc_array<double*>(gc(), kCount);
  for (int k = 0; k < kCount; ++k) {
    // Collects at 0, 50, 100 and so on, while some vectors are held and others may still wait in a
    // pool.
    if (k % 50 == 0) collector()->Collect();
    held[k] = aMatrix::mkDbl(gc(), kLength);
    // Each vector is filled with its own index, so one that is reclaimed or handed out twice would
    // show a foreign number.
    std::fill_n(held[k], kLength, k);
  }
  collector()->Collect();
  for (int k = 0; k < kCount; ++k) {
    EXPECT_EQ(std::count(held[k], held[k] + kLength, k), kLength) << k;
  }
}

TEST(Collector, RefusesAHugeRequestQuietly) {
  testing::internal::CaptureStderr();
  // The second size is 2^61 + 1: as a count of doubles it needs 2^64 + 8 bytes, which wraps to 8,
  // so an unchecked product would seem to succeed.
  for (const std::size_t size : {std::size_t{1} << 45, SIZE_MAX / 8 + 2, SIZE_MAX}) {
    void* memory;
    double* numbers;
    EXPECT_EQ(gc()->gcAlloc(&memory, size), E_OUTOFMEMORY);
    EXPECT_EQ(gc()->mkDblVec(&numbers, size), E_OUTOFMEMORY);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Collector, StartsNoThread) {
  collector()->Collect();
  // Linux lists one entry here for each thread of the process. The collection comes first, so that
  // threads started only on demand would be counted.
  const std::filesystem::directory_iterator threads("/proc/self/task");
  EXPECT_EQ(std::distance(begin(threads), end(threads)), 1);
}

TEST(Collector, CollectsAsOftenAsTheStressSettingSays) {
  const char* setting = std::getenv("REKON_GC_STRESS");
  int before, after;
  collector()->Collect();
  collector()->Generation(&before);
  for (int k = 0; k < 100; ++k) make_number(gc(), k);
  collector()->Generation(&after);
  // With the setting at 10, a hundred allocations should bring 10 collections, give or take one;
  // without it, at most one.
  EXPECT_NEAR(after - before, setting != nullptr ? 100 / std::atoi(setting) : 0, 1);
}

TEST(Collector, AFullHeapServesAgainOnceItsContentsAreGivenUp) {
  if (std::getenv("REKON_GC_STRESS") != nullptr) GTEST_SKIP() << "it would collect anyway";
  TracedVector<void*> blocks;
  // Reserved before the limit is set, because growing the vector during the filling would itself
  // need memory from the full heap.
  blocks.reserve(1 << 16);
  GC_set_max_heap_size(GC_get_heap_size() + GC_get_unmapped_bytes() + (1 << 20));
  void* block;
  while (SUCCEEDED(gc()->gcAlloc(&block, 20'000))) blocks.push_back(block);
  // Clearing the elements gives up the blocks but keeps the storage of the vector, so the next
  // request can succeed only by collecting.
  std::ranges::fill(blocks, nullptr);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(gc()->gcAlloc(&block, 20'000), S_OK);
  // Zero means no limit to libgc.
  GC_set_max_heap_size(0);
}

}  // namespace
}  // namespace rekon::test
