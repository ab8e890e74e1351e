// The built-in units. Stored worksheets rely on every digit and on the row numbers, so the rounded
// and the odd rows must stay as they are.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "support/units/dimensions.h"

namespace rekon {

struct UnitRow {
  const char* name;  // "\W" stands for the ohm sign and "\m" for the micro sign.
  bool flag;         // Whether it may be chosen to name a computed unit.
  Dimension dim;
  double factor;                // Its size in the system's coherent units.
  std::array<float, 9> powers;  // As in UnitPowers. Whole and half numbers, so they are exact.
};

using UnitTable = std::span<const UnitRow>;

extern const UnitTable kMksUnits;
extern const UnitTable kCgsUnits;
extern const UnitTable kUsCustomaryUnits;
extern const UnitTable kSiUnits;

constexpr std::string_view name_of(const UnitRow& row) { return row.name; }

// Searching relies on it.
constexpr bool sorted_by_name(UnitTable rows) { return std::ranges::is_sorted(rows, {}, name_of); }

}  // namespace rekon
