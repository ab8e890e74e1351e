#pragma once

#include <cstdio>

namespace rekon {

// `name` without its leading "_FONT_<number>_", the host's mark of a name's style; or all of it.
inline const char* skip_font_prefix(const char* name) {
  int length = 0;
  if (name[0] == '_') std::sscanf(name, "_FONT_%*d_%n", &length);
  return name + length;
}

}  // namespace rekon
