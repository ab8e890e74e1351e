// Values as the host shows them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "interfaces/component.h"
#include "interfaces/values.h"

namespace rekon {

// In the order of UnitPowers.
using BaseUnitNames = std::array<std::string_view, 9>;

inline constexpr BaseUnitNames kSIBaseUnits{"kg", "m", "s", "A", "K", "cd", "mol", "sr", "Z"};

// `value`, which may be null, on one line. `chosen_unit` is a unit that has been divided out of it.
// Throws "stack overflow" or std::bad_alloc for a value that is too deep or too long, and
// "interrupted" when `interruption` says so.
std::string print_value(const sAnyval* value, const BaseUnitNames& base_units = kSIBaseUnits,
                        std::string_view chosen_unit = {}, IContinue* interruption = nullptr);

}  // namespace rekon
