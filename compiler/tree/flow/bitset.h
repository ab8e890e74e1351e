#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace rekon {

// A set of the numbers below a fixed size.
class Bitset {
 public:
  explicit Bitset(int size) : words_((size + kWordBits - 1) / kWordBits) {}

  bool test(int n) const { return (words_[n / kWordBits] & Bit(n)) != 0; }
  void set(int n) { words_[n / kWordBits] |= Bit(n); }
  void reset(int n) { words_[n / kWordBits] &= ~Bit(n); }
  void clear() { std::ranges::fill(words_, 0); }

  // Removes the numbers from `first` up to, but not including, `end`.
  void reset(int first, int end) {
    for (; first < end && first % kWordBits != 0; ++first) reset(first);
    for (; first + kWordBits <= end; first += kWordBits) words_[first / kWordBits] = 0;
    for (; first < end; ++first) reset(first);
  }

  // The least member from `first` on; `end` when there is none below that.
  int next(int first, int end) const {
    while (first < end) {
      const std::uint64_t rest = words_[first / kWordBits] >> (first % kWordBits);
      if (rest != 0) return std::min(first + std::countr_zero(rest), end);
      first += kWordBits - first % kWordBits;
    }
    return end;
  }

  // Adds the members of `other`; true when one of them was new.
  bool merge(const Bitset& other) {
    std::uint64_t added = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
      added |= other.words_[i] & ~words_[i];
      words_[i] |= other.words_[i];
    }
    return added != 0;
  }

 private:
  static constexpr int kWordBits = 64;
  static std::uint64_t Bit(int n) { return std::uint64_t{1} << (n % kWordBits); }

  std::vector<std::uint64_t> words_;
};

}  // namespace rekon
