// A sheet as a sequence of steps. It is read twice, to check it and to run it, and no form is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "interfaces/collector.h"
#include "platform/values/line_index.h"

namespace rekon {

struct Step {
  enum Kind : std::uint8_t {
    kAdd,
    kUpdate,
    kRemove,
    kUnit,
    kValue,
    kShow,
    kSetTol,
    kSetCtol,
    kSetOrigin,
    kSetSeed,
    kSetUnits,
  };

  Kind kind;
  int region = 0;           // The number of the region that it makes or acts on.
  int above = 0;            // Of a kAdd: the region that the new one goes above; 0 for the end.
  sAnyval* form = nullptr;  // A region or a unit; an error value for a region that is too deep.
  double setting = 0;
  std::string_view unit_text = {};  // As written in the sheet.
  // Where its form ends in the sheet. Running looks at no text before it again.
  std::size_t end = 0;
};

// Throws a ReadError for bad text or a bad directive. Answers the numbers of all regions, from top
// to bottom. Edits never reorder regions, so one order, in which removed regions keep their places,
// holds throughout.
std::vector<int> check_script(IovAllocator* gc, std::string_view text);

// Hands the steps of a checked sheet to `take`, for as long as that answers true. `lines` index
// `text`, and tell where any error is.
void run_script(IovAllocator* gc, std::string_view text, const LineIndex& lines,
                const std::function<bool(const Step&)>& take);

}  // namespace rekon
