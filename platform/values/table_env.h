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
  explicit TableEnv(std::span<Row> rows) : rows_(rows) { sort_stably(rows_); }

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

  // A table mostly has a few rows, which are sorted by insertion: a stable sort of the library
  // would take a buffer from the heap for them.
  static void sort_stably(std::span<Row> rows) {
    constexpr std::size_t kFew = 16;
    if (rows.size() > kFew) {
      std::ranges::stable_sort(rows, {}, &Row::key);
      return;
    }
    for (std::size_t next = 1; next < rows.size(); ++next) {
      const Row row = rows[next];
      std::size_t at = next;
      for (; at > 0 && row.key < rows[at - 1].key; --at) rows[at] = rows[at - 1];
      rows[at] = row;
    }
  }

  std::span<Row> rows_;  // Sorted by key.
};

inline sEnv* make_table_env(IovAllocator* gc, const sCons* entries) {
  return aEnv::mk(gc, gc_new<TableEnv>(gc, gc, entries));
}

}  // namespace rekon
