// An environment that is a plain table of names and values.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "platform/values/chains.h"

namespace rekon {

class TableEnv final : public Environment {
 public:
  struct Row {
    std::string_view key;
    sAnyval* value;
  };

  // Each entry is a list (key value) whose key is a name or a text; anything else is passed over.
  // Of two entries with one key the later holds.
  TableEnv(IovAllocator* gc, const sCons* entries) : TableEnv(rows_of(gc, entries)) {}

  // Rows in collector memory, which it keeps, in an order of its own; the same rule holds.
  explicit TableEnv(std::span<Row> rows) : rows_(rows) {
    std::ranges::stable_sort(rows_, {}, &Row::key);
  }

  sAnyval* lookup(const char* name) override {
    const auto found = std::ranges::equal_range(rows_, std::string_view(name), {}, &Row::key);
    return found.empty() ? nullptr : found.back().value;
  }

 private:
  static std::span<Row> rows_of(IovAllocator* gc, const sCons* entries) {
    Row* const first = gc_array<Row>(gc, list_length(entries));
    Row* end = first;
    for (const sAnyval* entry : elements(entries)) {
      const auto* list = as<sList>(entry);
      const sCons* cells = list != nullptr ? list->_list : nullptr;
      if (cells == nullptr || cells->_tl == nullptr || cells->_tl->_tl != nullptr) continue;
      const auto* name = as<sIdentifier>(cells->_hd);
      const sString* key = name != nullptr ? name->_name : as<sString>(cells->_hd);
      if (key != nullptr) *end++ = {key->text(), cells->_tl->_hd};
    }
    return {first, end};
  }

  std::span<Row> rows_;  // Sorted by key.
};

inline sEnv* make_table_env(IovAllocator* gc, const sCons* entries) {
  return aEnv::mk(gc, gc_new<TableEnv>(gc, gc, entries));
}

}  // namespace rekon
