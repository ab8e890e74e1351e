// A set of ranks below a bound fixed at the start, one bit for each.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace rekon {

// Adding and removing take constant time, and so does the way to the next member when the members
// lie close together, as the stale regions of a document do.
class RankSet {
 public:
  explicit RankSet(int bound) : words_((static_cast<std::size_t>(bound) + 63) / 64) {}

  void insert(int rank) { words_[rank / 64] |= bit(rank); }
  void erase(int rank) { words_[rank / 64] &= ~bit(rank); }

  // The least member above `rank`, which may be -1; -1 when there is none.
  int next_after(int rank) const {
    const int from = rank + 1;
    std::size_t index = from / 64;
    if (index >= words_.size()) return -1;
    std::uint64_t word = words_[index] & (~std::uint64_t{0} << (from % 64));
    while (word == 0) {
      if (++index == words_.size()) return -1;
      word = words_[index];
    }
    return static_cast<int>(index * 64) + std::countr_zero(word);
  }

 private:
  static std::uint64_t bit(int rank) { return std::uint64_t{1} << (rank % 64); }

  std::vector<std::uint64_t> words_;
};

}  // namespace rekon
