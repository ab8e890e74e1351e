// Making a matrix out of values.
#pragma once

#include "platform/functions/base/operands.h"

namespace rekon {

// `cells` holds rows x columns values, row by row. Their common unit becomes the matrix's.
sAnyval* matrix_of(IovAllocator* gc, int rows, int columns, Values cells);

}  // namespace rekon
