// Calls of built-in functions during compilation.
#pragma once

#include <span>

#include "compiler/tree/nodes.h"

namespace rekon {

// What `function` gives for `args`; null when it fails in any way, so that an error is left to
// arise when, and if, the program gets there.
sAnyval* FoldUfxCall(asn_function& function, std::span<sAnyval* const> args);

// The constant that can stand for `call`, or null.
asn* fold_call(const asn_apply& call);

}  // namespace rekon
