// The base pack holds the functions that compiled code, the engine and the front end call by name.
// Each topic has a file of its own, which ends in the table of its rows.
#pragma once

#include <span>

#include "platform/functions/pack.h"

namespace rekon {

using Rows = std::span<const UfxRow>;

// A function of its arguments alone that keeps none of them.
inline constexpr unsigned kPlainFunction = kFunctionPure | kFunctionBorrows;

Rows arithmetic_rows();
Rows chance_rows();
Rows comparison_rows();
Rows evaluation_rows();
Rows integral_rows();
Rows list_rows();
Rows logic_rows();
Rows matrix_rows();
Rows ode_rows();
Rows plot_rows();
Rows range_rows();
Rows range_loop_rows();
Rows solve_rows();
Rows subscript_rows();
Rows unit_rows();

}  // namespace rekon
