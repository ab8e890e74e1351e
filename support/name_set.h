// A set of names that mostly holds a few.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace rekon {

// Names, each once, which belong to whoever gave them. A set holds a few as a rule, which are found
// soonest by looking at each, with no memory of its own; one that grows beyond them is given an
// index.
class NameSet {
 public:
  bool contains(std::string_view name) const {
    if (count_ > few_.size()) return many_.contains(name);
    const auto end = few_.begin() + count_;
    return std::find(few_.begin(), end, name) != end;
  }

  // Whether `name` was new.
  bool insert(std::string_view name) {
    if (contains(name)) return false;
    if (count_ < few_.size()) {
      few_[count_++] = name;
      return true;
    }
    if (count_ == few_.size()) many_.insert(few_.begin(), few_.end());
    many_.insert(name);
    ++count_;
    return true;
  }

 private:
  std::array<std::string_view, 8> few_{};
  std::size_t count_ = 0;
  std::unordered_set<std::string_view> many_;  // All, once one finds `few_` full.
};

}  // namespace rekon
