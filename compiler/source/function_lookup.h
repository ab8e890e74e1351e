#pragma once

#include "interfaces/functions.h"

namespace rekon {

// Finds the descriptor of a built-in function, or null. Without `functions` it asks the compiler's
// own function manager, which is made on first use.
void LookupBuiltInFunction(IFunctionManager* functions, const char* name, const sUfxFuncInfo** out);

}  // namespace rekon
