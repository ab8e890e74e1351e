// The inverse of a matrix, for its negative powers.
#pragma once

#include "interfaces/functions.h"

namespace rekon {

// `matrix` is square. Throws "singularity" if it is singular, or may be for all that the rounding
// of its cells can tell.
sMatrix* matrix_inverse(UfxCallContext* context, const sMatrix* matrix);

}  // namespace rekon
