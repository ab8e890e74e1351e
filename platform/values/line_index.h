// From the reader's location tags back to lines and columns.
#pragma once

#include <string_view>
#include <vector>

#include "interfaces/anyval.h"

namespace rekon {

// Both count from 1; columns count bytes.
struct TextPlace {
  int line;
  int column;

  bool operator==(const TextPlace&) const = default;
};

class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  // `tag` is an offset in the text plus 1.
  TextPlace place_of(LocationTag tag) const;

 private:
  std::vector<LocationTag> line_starts_;
};

}  // namespace rekon
