// Going through the elements of ranges.
#pragma once

#include <functional>

#include "interfaces/functions.h"

namespace rekon {

// Calls `visit` once for each combination of the elements of the ranges among `cells`, the last
// varying fastest. Meanwhile the cell of a range holds its element, with the range's unit; the
// other cells stay as they are.
void for_each_combination(UfxCallContext* context, sCons* cells,
                          const std::function<void()>& visit);

}  // namespace rekon
