#include "platform/values/line_index.h"

#include <algorithm>
#include <climits>

namespace rekon {

LineIndex::LineIndex(std::string_view text) : line_starts_{1} {
  text = text.substr(0, INT_MAX - 1);  // No tag leads further.
  for (auto end = text.find('\n'); end != text.npos; end = text.find('\n', end + 1)) {
    line_starts_.push_back(static_cast<LocationTag>(end + 2));
  }
}

TextPlace LineIndex::place_of(LocationTag tag) const {
  const auto next_line = std::upper_bound(line_starts_.begin() + 1, line_starts_.end(), tag);
  return {static_cast<int>(next_line - line_starts_.begin()), tag - next_line[-1] + 1};
}

}  // namespace rekon
