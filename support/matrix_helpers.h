// Operations on whole matrices.
#pragma once

#include "interfaces/collector.h"

namespace rekon {

// The expression (-mkMatrix rows columns cells...) that rebuilds a matrix, nested ones included.
// Any other value is answered as it is.
sAnyval* matrix_to_expr(IovAllocator* alloc, sAnyval* value, bool column_order);

// A matrix whose cells all carry one unit, as a plain matrix with that unit. Any other value is
// answered as it is.
sAnyval* factor_matrix_unit(IovAllocator* alloc, sAnyval* value);

}  // namespace rekon
