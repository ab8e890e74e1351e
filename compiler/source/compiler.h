// What the tree compiler asks of the source compiler.
#pragma once

#include "interfaces/anyval.h"

namespace rekon {

class Compiler;

// Turns `value` into program records, untouched by any compilation that is under way. False and
// null when it cannot be compiled.
bool CompileValue(Compiler* compiler, sAnyval* value, sAnyval** out);

// The location of a list or an identifier; 0 for anything else.
LocationTag ErrorTagOf(const sAnyval* value);

}  // namespace rekon
