// Walks over expression trees. They throw the text "stack overflow" at a tree that is too deep.
#pragma once

#include <string_view>
#include <utility>

#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "support/list.h"
#include "support/name_set.h"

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
