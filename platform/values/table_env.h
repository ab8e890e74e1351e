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
    if (!is_few()) std::ranges::stable_sort(rows_, {}, &Row::key);
  }

  sAnyval* lookup(const char* name) override {
    const std::string_view key(name);
    if (is_few()) {
      for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
        if (row->key == key) return row->value;
      }
      return nullptr;
    }
    const auto after = std::ranges::upper_bound(rows_, key, {}, &Row::key);
    return after != rows_.begin() && after[-1].key == key ? after[-1].value : nullptr;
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

  // A table mostly has a few rows. They are kept in the order given and looked at from the last,
  // which answers sooner than halving would, and takes no sorting. More are sorted by key.
  bool is_few() const { return rows_.size() <= 16; }

  std::span<Row> rows_;  // In the order given if few, else sorted by key, stably.
};

inline sEnv* make_table_env(IovAllocator* gc, const sCons* entries) {
  return aEnv::mk(gc, gc_new<TableEnv>(gc, gc, entries));
}

}  // namespace rekon
