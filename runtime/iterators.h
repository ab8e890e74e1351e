// The values that a loop runs over.
#pragma once

#include "platform/values/failure.h"
#include "runtime/slot.h"

namespace rekon {

// Iterators live in collector memory and are never destroyed.
class opIterator {
 public:
  // Advances, and answers whether there was a further value.
  virtual bool next() = 0;
  // The latest value, which stays when there are no more.
  Slot current() const { return current_; }

 protected:
  ~opIterator() = default;

  Slot current_{};
};

class range_iterator final : public opIterator {
 public:
  explicit range_iterator(const sRange& range);

  // The elements come by repeated addition, and the end tolerance may count one that has passed
  // the largest double. That one is an overflow.
  bool next() override {
    if (left_ == 0) return false;
    current_.real = require_finite(upcoming_);
    --left_;
    upcoming_ += step_;
    return true;
  }
  // Whether next() would throw, which the fast loop leaves to the slow one.
  bool next_faults() const { return left_ != 0 && !std::isfinite(upcoming_); }

 private:
  double upcoming_;
  double step_;
  int left_;
};

// Runs over a range, the cells of a matrix column by column, one number, or all the values of the
// elements of a list. Anything else throws kMustBeRange, when it is reached.
opIterator* MakeIterator(IovAllocator* gc, sAnyval* value);

inline constexpr char kMustBeRange[] = "5.must be range";

// An iterator as a value, which only the code that made it ever sees.
struct IteratorCell : Record<Any> {
  bool over_range;  // It is a range_iterator.
  opIterator* iterator;
};

}  // namespace rekon
