// Names without the marks that the compiler puts on them, as views of the marked text.
#pragma once

#include <string_view>

#include "support/suffixes.h"

namespace rekon {

// The name that an environment is asked for on behalf of a parameter of compiled code.
inline std::string_view looked_up_name(const sAnyval* parameter) {
  std::string_view name = as<sIdentifier>(parameter)->name();
  // Each mark spelt out, so that each comparison is made with bytes known in advance.
  name = without_suffix(name, md_suffix);
  name = without_suffix(name, re_suffix);
  name = without_suffix(name, rf_suffix);
  return without_suffix(name, r_suffix);
}

// A definition answers to its name in function position too.
inline std::string_view defined_name(std::string_view name) {
  return without_suffix(name, f_suffix);
}

}  // namespace rekon
