// Use counts, definitions and free variables of a whole tree of lambdas.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Drops the statements that no effect or result depends on. Then brings up to date, for what is
// left, each variable's `use_count`, `assigned` and `captured` and each lambda's `free_variables`,
// and forgets what earlier passes had bound to variables. Answers how many statements all the
// lambdas held before any was dropped.
int AnalyzeTree(asn_lambda* root);

}  // namespace rekon
