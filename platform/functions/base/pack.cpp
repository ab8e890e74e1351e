// What the function manager reads from this library.
#include "platform/functions/base/topics.h"

namespace rekon {

static constexpr GUID kBasePackId{0x5c1e7a40b3d2496f, 0x8e07c6a915f4db23};

extern "C" {
// This is the capacity for the rows of all topics together, while numFuncs tells how many are in
// use. C linkage keeps both names unmangled.
sUfxFuncInfo theUfx[96];
// The call fills theUfx as a side effect of initialising the count, so neither is ready before
// this library's static initialisation has run. A topic whose rows are not listed here does not
// reach the table.
int numFuncs = describe_rows(theUfx, {
                                         arithmetic_rows(),
                                         chance_rows(),
                                         comparison_rows(),
                                         evaluation_rows(),
                                         integral_rows(),
                                         list_rows(),
                                         logic_rows(),
                                         matrix_rows(),
                                         ode_rows(),
                                         plot_rows(),
                                         range_rows(),
                                         range_loop_rows(),
                                         solve_rows(),
                                         subscript_rows(),
                                         unit_rows(),
                                     });
}

}  // namespace rekon

REKON_PACK_REGISTRATION(rekon::kBasePackId)
