// Names without the marks that the compiler puts on them, as views of the marked text.
#pragma once

#include <string_view>

#include "support/suffixes.h"

namespace rekon {

// The name that an environment is asked for on behalf of a parameter of compiled code.
inline std::string_view looked_up_name(const sAnyval* parameter) {
  std::string_view name = as<sIdentifier>(parameter)->name();
  for (auto mark : {md_suffix, re_suffix, rf_suffix, r_suffix}) name = without_suffix(name, mark);
  return name;
}

// A definition answers to its name in function position too.
inline std::string_view defined_name(std::string_view name) {
  return without_suffix(name, f_suffix);
}

}  // namespace rekon
