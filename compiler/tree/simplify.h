// The identities of the operators.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// A tree that does what `call`, an application of atoms, does, and is simpler; or null.
asn* expand_call(asn_apply& call);

// The rules of the unit operators, which expand_call applies.
asn* ExpandUnitCall(asn_apply& call);

}  // namespace rekon
