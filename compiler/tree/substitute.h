// The code of a function, made over for one call of it.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Appends to `out`, which is code of `caller`, a copy of `callee` applied to the arguments of
// `call`, and answers the value for the statement that the call stood in. Variables and labels are
// fresh in every copy, parameters are variables of their own, and a `return` only leaves the copy.
asn* SubstituteCall(const asn_lambda& callee, const asn_apply& call, asn_lambda* caller, Code& out);

}  // namespace rekon
