// The built-in units and functions as an environment.
#pragma once

#include "interfaces/environment.h"
#include "interfaces/functions.h"
#include "interfaces/units.h"

namespace rekon {

// `functions` and `units` may be null. All that is handed in must outlive the lookups, and
// `*unit_system` is read at each.
Environment* make_builtin_env(IovAllocator* alloc, IFunctionManager* functions, ICoreUnits* units,
                              const int* unit_system);

}  // namespace rekon
