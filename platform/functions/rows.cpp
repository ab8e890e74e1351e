// Descriptors last as long as the process, so the records made here are never freed.
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/functions/pack.h"

namespace rekon {
namespace {

sString* lasting_string(std::string_view text) {
  // The text may be a slice with no terminator of its own, as a name cut from a list is, so the
  // copy supplies one and the length is measured on the copy.
  const char* characters = strndup(text.data(), text.size());
  return new sString{{}, {characters, static_cast<int>(std::strlen(characters))}};
}

// Takes one name and recurses on the rest: "a b" gives a cell for a, whose tail is a cell for b.
// Exactly one blank must part two names, since a second one would yield an empty name.
sCons* lasting_names(std::string_view names) {
  if (names.empty()) return nullptr;
  const auto blank = names.find(' ');
  auto* first = new sIdentifier{};
  first->_name = lasting_string(names.substr(0, blank));
  first->_idtype = kIdentifierUnresolved;
  return new sCons{first, blank == names.npos ? nullptr : lasting_names(names.substr(blank + 1))};
}

}  // namespace

int describe_rows(std::span<sUfxFuncInfo> descriptors,
                  std::initializer_list<std::span<const UfxRow>> tables) {
  std::size_t count = 0;
  for (const auto table : tables) {
    for (const UfxRow& row : table) {
      // The test precedes the write, so a full span is never overrun. Rows keep their order across
      // the tables, and descriptors past the count stay untouched.
      if (count == descriptors.size()) throw std::length_error("a pack has too many functions");
      descriptors[count++] = {
          .fun_info = row.entry.signature,
          ._hidden_args = row.hidden != nullptr ? lasting_names(row.hidden) : nullptr,
          ._flags = static_cast<unsigned char>(row.flags),
          .english_name = lasting_string(row.name),
          ._ignore_vectorize = row.whole_arguments,
          .Execute = row.entry.entry,
          ._Unit = row.form != nullptr ? lasting_string(row.form) : nullptr,
      };
    }
  }
  return static_cast<int>(count);
}

}  // namespace rekon
