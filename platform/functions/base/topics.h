// The base pack holds the functions that compiled code, the engine and the front end call by name.
// Each topic has a file of its own, which ends in the table of its rows.
#pragma once

#include <span>

#include "platform/functions/pack.h"

namespace rekon {

using Rows = std::span<const UfxRow>;

// A function of its arguments alone that keeps none of them.
inline constexpr unsigned kPlainFunction = kFunctionPure | kFunctionBorrows;

Rows list_rows();

}  // namespace rekon
