#pragma once

#include <cstdint>

namespace rekon {

// What the front end has made of a region. A byte, so that it packs with a state's other small
// fields.
enum class StateKind : std::uint8_t {
  kStandard = 0,    // An evaluation, a definition, or nothing to compute.
  kGlobal = 1,      // A global definition.
  kGiven = 2,       // The start of a block.
  kConstraint = 3,  // Relations inside a block.
  kFind = 4,        // A region with a block-closing call.
  kError = 5,       // A region that breaks a rule.
};

}  // namespace rekon
