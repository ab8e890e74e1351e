/*
 * Builds new chains by feeding elements to a ChainBuilder in order, so the input cells are read
 * and never relinked.
 */
#include "platform/values/chains.h"

#include <string_view>
#include <unordered_set>

namespace rekon {

// An empty list yields a null chain.
sCons* make_chain(IovAllocator* gc, std::initializer_list<sAnyval*> values) {
  ChainBuilder chain(gc);
  for (sAnyval* value : values) chain.append(value);
  return chain.cells();
}

sCons* cAppendToList(IovAllocator* gc, const sCons* front, const sCons* back) {
  return ChainBuilder(gc).append_all(front).append_all(back).cells();
}

sCons* UniqueifyList(IovAllocator* gc, const sCons* front, const sCons* back) {
  // Whatever the sets point to is kept alive by the new chain.
  std::unordered_set<std::string_view> names;
  std::unordered_set<const sAnyval*> others;
  ChainBuilder merged(gc);
  for (const sCons* cells : {front, back}) {
    for (sAnyval* value : elements(cells)) {
      const auto* name = as<sIdentifier>(value);
      // The first occurrence wins: the names (a, b) and (b, a, c) give (a, b, c). Two separate
      // records of the number 2 both stay.
      const bool is_new = name ? names.insert(name->name()).second : others.insert(value).second;
      if (is_new) merged.append(value);
    }
  }
  return merged.cells();
}

}  // namespace rekon
