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
  // Whether every element, and the sum after the last, is finite, so that next_finite() may stand
  // for next(). Decided once, from a bound that the rounding of the additions cannot pass.
  bool stays_finite() const { return stays_finite_; }
  // next(), without the check that a range that stays finite does not need.
  bool next_finite() {
    if (left_ == 0) return false;
    current_.real = upcoming_;
    --left_;
    upcoming_ += step_;
    return true;
  }

 private:
  double upcoming_;
  double step_;
  int left_;
  bool stays_finite_;
};

// Runs over a range, the cells of a matrix column by column, one number, or all the values of the
// elements of a list. Anything else throws kMustBeRange, when it is reached.
opIterator* MakeIterator(IovAllocator* gc, sAnyval* value);

inline constexpr char kMustBeRange[] = "5.must be range";

// An iterator as a value, which only the code that made it ever sees.
struct IteratorCell : Record<Any> {
  bool finite_range;  // It is a range_iterator that stays finite, whose turns the fast loop takes.
  opIterator* iterator;
};

}  // namespace rekon
