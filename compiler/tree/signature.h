// Which parts of its arguments a function takes, and which part it gives.
//
// A quantity is a value and a unit. The compiler computes the two side by side, in separate
// variables, so that arithmetic sees plain numbers and most unit checks are settled before the
// program runs. The two are packed into one united value only to cross a call.
#pragma once

#include <cstdint>

namespace rekon {

enum class Part : std::uint8_t {
  kUnited,  // Anything at all, with its unit if it has one.
  kValue,   // Known to carry no unit.
  kUnit,    // A unit record.
};

struct asn_signature {
  Part arguments;
  Part result;
};

inline constexpr asn_signature uv_to_uv{Part::kUnited, Part::kUnited};
inline constexpr asn_signature uv_to_value{Part::kUnited, Part::kValue};
inline constexpr asn_signature uv_to_unit{Part::kUnited, Part::kUnit};
inline constexpr asn_signature value_to_uv{Part::kValue, Part::kUnited};
inline constexpr asn_signature value_to_value{Part::kValue, Part::kValue};
inline constexpr asn_signature value_to_unit{Part::kValue, Part::kUnit};
inline constexpr asn_signature unit_to_unit{Part::kUnit, Part::kUnit};

}  // namespace rekon
