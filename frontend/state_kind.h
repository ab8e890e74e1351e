#pragma once

namespace rekon {

// What the front end has made of a region.
enum class StateKind {
  kStandard = 0,    // An evaluation, a definition, or nothing to compute.
  kGlobal = 1,      // A global definition.
  kGiven = 2,       // The start of a block.
  kConstraint = 3,  // Relations inside a block.
  kFind = 4,        // A region with a block-closing call.
  kError = 5,       // A region that breaks a rule.
};

}  // namespace rekon
