// Counting the elements of a range, and computing something for each of them.
#pragma once

#include "interfaces/collector.h"

namespace rekon {

// The count of a range, 1 for a number, and 0 for anything else. A range has no elements when it
// is 0 or less, as with a step of 0. Throws the text "range too long" when it does not fit an int.
int range_count(const sAnyval* value);

class loop_func {
 public:
  virtual ~loop_func() = default;

  // Answers a value or an error value. The cells are reused for the next call.
  virtual sAnyval* call(sCons* arguments) = 0;
};

// Calls `callback` for every combination of the elements of the ranges among `arguments`, the last
// varying fastest, and answers the results as a column with their common unit. An argument whose
// element in `flags` (which may be null) is 1 is passed whole. With nothing to expand, the answer
// is the one result itself. The first error, returned or thrown as a text, is the answer.
sAnyval* range_to_vector(IovAllocator* alloc, const sCons* flags, sCons* arguments,
                         loop_func& callback);

}  // namespace rekon
