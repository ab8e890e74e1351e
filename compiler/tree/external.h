// Built-in functions, and how their calling forms say that they are compiled.
//
//   (none)              called on value parts; the result is dimensionless
//   -special_case       called on value parts; all units must agree, and the result has that unit
//   TEXT                called on value parts; TEXT is the function that gives the result's unit
//   unit_ SIG TEXT      the same, with TEXT taking the parts that SIG names instead of the units
//   valcall             called on its arguments as they are; the result has no unit
//   typed_ SIG          called on its arguments as they are; SIG says what the result is
//   inline_ SIG TEXT    not called at all: TEXT is its definition
//
// TEXT names a built-in function or is a lambda. SIG is "uvcall" or a name such as "uv_to_unit".
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// The node to apply where the source applies `function`. A calling form that makes no sense throws
// the text "up".
asn* TranslateFunction(sFunction* function);

}  // namespace rekon
