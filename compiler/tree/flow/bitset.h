#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace rekon {

// A set of the numbers below a fixed size.
class Bitset {
 public:
  explicit Bitset(int size)
      : count_((size + kWordBits - 1) / kWordBits), more_(count_ > 1 ? count_ : 0) {}

  bool test(int n) const { return (words()[n / kWordBits] & Bit(n)) != 0; }
  void set(int n) { words()[n / kWordBits] |= Bit(n); }
  void reset(int n) { words()[n / kWordBits] &= ~Bit(n); }
  void clear() { std::fill_n(words(), count_, 0); }

  // Removes the numbers from `first` up to, but not including, `end`.
  void reset(int first, int end) {
    for (; first < end && first % kWordBits != 0; ++first) reset(first);
    for (; first + kWordBits <= end; first += kWordBits) words()[first / kWordBits] = 0;
    for (; first < end; ++first) reset(first);
  }

  // The least member from `first` on; `end` when there is none below that.
  int next(int first, int end) const {
    while (first < end) {
      const std::uint64_t rest = words()[first / kWordBits] >> (first % kWordBits);
      if (rest != 0) return std::min(first + std::countr_zero(rest), end);
      first += kWordBits - first % kWordBits;
    }
    return end;
  }

  // Adds the members of `other`; true when one of them was new.
  bool merge(const Bitset& other) {
    std::uint64_t added = 0;
    std::uint64_t* mine = words();
    const std::uint64_t* theirs = other.words();
    for (std::size_t i = 0; i < count_; ++i) {
      added |= theirs[i] & ~mine[i];
      mine[i] |= theirs[i];
    }
    return added != 0;
  }

 private:
  static constexpr int kWordBits = 64;
  static std::uint64_t Bit(int n) { return std::uint64_t{1} << (n % kWordBits); }

  // Most sets fit in one word, which needs no memory of its own.
  std::uint64_t* words() { return count_ > 1 ? more_.data() : &word_; }
  const std::uint64_t* words() const { return count_ > 1 ? more_.data() : &word_; }

  std::size_t count_;
  std::uint64_t word_ = 0;
  std::vector<std::uint64_t> more_;
};

}  // namespace rekon
