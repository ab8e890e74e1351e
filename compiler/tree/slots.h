#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Gives each variable of `lambda` its slot, the parameters first and from 1, and answers the size
// of the frame. Temporaries share slots, as every slot costs time in every call. With `tidy`, the
// code is as TidyJumps left it when it answered true, and is not tidied again.
int AssignSlots(asn_lambda* lambda, bool tidy);

}  // namespace rekon
