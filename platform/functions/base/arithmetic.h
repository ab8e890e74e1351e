// Arithmetic on numbers and matrices, with or without units. Failures are thrown, see guarded.h.
#pragma once

#include "interfaces/functions.h"

namespace rekon {

// A number beside a matrix applies to every cell; two matrices multiply as in linear algebra.
sAnyval* sum_of(UfxCallContext* context, sAnyval* a, sAnyval* b);
sAnyval* product_of(UfxCallContext* context, sAnyval* a, sAnyval* b);

}  // namespace rekon
