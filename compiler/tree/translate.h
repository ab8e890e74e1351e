// Program records become nodes. This is the only stage that knows the forms of the language: loops,
// exits and traps leave it as labels and jumps.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// A variable is known by the address of its identifier, which the source compiler makes once for
// each binding.
asn* TranslateTopLevel(sAnyval* value);

}  // namespace rekon
