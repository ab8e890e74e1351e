// A vector for the scratch data of a pass that keeps its room for the next pass to borrow.
//
// Most programs are small, and each compilation runs its passes a few times over: a pass that took
// fresh vectors would allocate and free them every time. A scratch vector starts empty, as any
// vector does, but with the room of one that an earlier pass handed back; a pass nested in another
// gets a vector of its own. Room beyond what a large program needs is freed.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace rekon {

template <class T>
class ScratchVector : public std::vector<T> {
 public:
  ScratchVector() : std::vector<T>(Take()) {}
  explicit ScratchVector(std::size_t count) : ScratchVector() { this->resize(count); }
  ScratchVector(std::size_t count, const T& value) : ScratchVector() { this->assign(count, value); }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;
  // What is moved from keeps no room, and so hands none back.
  ScratchVector(ScratchVector&& other) noexcept : std::vector<T>(std::move(other)) {}
  ScratchVector& operator=(ScratchVector&& other) noexcept {
    std::vector<T>::operator=(std::move(other));
    return *this;
  }
  ~ScratchVector() {
    std::vector<T>& room = *this;
    // No room at all counts as too much, as the unsigned difference wraps round.
    if (room.capacity() - 1 >= kLargestKept) return;
    Pool& pool = holder_.pool;
    if (pool.count == kMostKept) return;
    room.clear();
    // The place that it goes to was emptied when its room was last taken, so the two trade places
    // and nothing is left to free.
    pool.kept[pool.count++].swap(room);
  }

  using std::vector<T>::operator=;

 private:
  static constexpr std::size_t kLargestKept = 4096;
  static constexpr std::size_t kMostKept = 16;

  // The vectors handed back, with their room, up to `count`.
  struct Pool {
    std::vector<T> kept[kMostKept];
    std::size_t count = 0;
  };

  // One compilation runs at a time, as the arena is the process's. The pool is made before the
  // program starts, so that finding it costs no test, and it is never destroyed, so that a
  // compilation that runs as the process ends still finds it.
  union Holder {
    Pool pool;
    constexpr Holder() : pool() {}
    ~Holder() {}
  };
  static constinit inline Holder holder_{};

  static std::vector<T> Take() {
    Pool& pool = holder_.pool;
    if (pool.count == 0) return {};
    return std::move(pool.kept[--pool.count]);
  }
};

}  // namespace rekon
