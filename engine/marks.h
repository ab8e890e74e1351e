// Names without the marks that the compiler puts on them, as views of the marked text.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/suffixes.h"

namespace rekon {

// Whether `name` ends with `mark`. Names are stripped of their marks at every lookup, and the marks
// are short texts known when this is compiled, so the bytes are compared in place, from the end:
// most names differ from every mark in their last byte.
inline bool ends_with_mark(std::string_view name, std::string_view mark) {
  if (name.size() < mark.size()) return false;
  const char* const end = name.data() + name.size();
  for (std::size_t k = 1; k <= mark.size(); ++k) {
    if (end[-static_cast<std::ptrdiff_t>(k)] != mark[mark.size() - k]) return false;
  }
  return true;
}

// The same as without_suffix, for a mark.
inline std::string_view without_mark(std::string_view name, std::string_view mark) {
  if (ends_with_mark(name, mark)) name.remove_suffix(mark.size());
  return name;
}

// The name that an environment is asked for on behalf of a parameter of compiled code.
inline std::string_view looked_up_name(const sAnyval* parameter) {
  std::string_view name = as<sIdentifier>(parameter)->name();
  // Each mark spelt out, so that each comparison is made with bytes known in advance.
  name = without_mark(name, md_suffix);
  name = without_mark(name, re_suffix);
  name = without_mark(name, rf_suffix);
  return without_mark(name, r_suffix);
}

// A definition answers to its name in function position too.
inline std::string_view defined_name(std::string_view name) { return without_mark(name, f_suffix); }

}  // namespace rekon
