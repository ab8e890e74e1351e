// A sheet, read whole and checked before any of it runs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "interfaces/collector.h"
#include "platform/collector/traceable.h"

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
};

struct Script {
  TracedVector<Step> steps;
  // The numbers of all regions, from top to bottom. Edits never reorder regions, so one order, in
  // which removed regions keep their places, holds throughout.
  std::vector<int> order;
};

// Throws a ReadError for bad text or a bad directive. The script points into `text`.
Script read_script(IovAllocator* gc, std::string_view text);

}  // namespace rekon
