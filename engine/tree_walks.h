// Walks over expression trees. They throw the text "stack overflow" at a tree that is too deep.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_set>

#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "support/list.h"

namespace rekon {

// A copy of the lists and pairs of `tree`, with everything else passed through `replace`.
template <class Replace>
sAnyval* map_leaves(IovAllocator* alloc, sAnyval* tree, const Replace& replace) {
  check_machine_stack();
  const auto part = [&](sAnyval* subtree) { return map_leaves(alloc, subtree, replace); };
  if (const auto* list = as<sList>(tree)) {
    return aList::mk(alloc, list_map(alloc, list->_list, part), list->_error);
  }
  if (const auto* pair = as<sPair>(tree)) {
    return aPair::mk(alloc, part(pair->_first), part(pair->_second));
  }
  return replace(tree);
}

// Whether `tree` is a list that begins with the identifier `name`, and whether it holds one.
bool is_call(const sAnyval* tree, std::string_view name);
bool contains_call(const sAnyval* tree, std::string_view name);

// Names, each once. A set holds a few as a rule, which are found soonest by looking at each, with
// no memory of its own; one that grows beyond them is given an index.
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

// Gathers the identifiers of expressions, each name once and in the order of first appearance. It
// must live where the collector sees it, and so must the expressions.
class VariableCollector {
 public:
  enum Heads { kSkipHeads, kTakeHeads };  // Whether the `f` of `(f x)` counts.

  // The names in `excluded` are never gathered.
  VariableCollector(IovAllocator* alloc, Heads heads, NameSet excluded = {})
      : heads_(heads), seen_(std::move(excluded)), found_(alloc) {}

  void search(sAnyval* expression);
  void search_all(const sCons* expressions);

  sCons* variables() const { return found_.cells(); }

 private:
  Heads heads_;
  NameSet seen_;
  ChainBuilder found_;
};

}  // namespace rekon
