/*
 * Turns a value into a stream of slots that a loop pulls one at a time. MakeIterator picks the
 * iterator by the value's type, and each successful next() leaves its element in current_. Lists
 * call MakeIterator again for their elements, so nesting is flattened as the loop advances. A
 * range is counted once, at construction.
 */
#include "runtime/iterators.h"

#include <cmath>
#include <limits>

#include "platform/values/cells.h"
#include "platform/values/machine_stack.h"
#include "platform/values/range_count.h"

namespace rekon {
namespace {

// The imaginary part is ignored; a bound that is no sComplex throws.
double RealPart(const sAnyval* bound) {
  const auto* number = as<sComplex>(bound);
  if (number == nullptr) throw kMustBeRange;
  return number->data.rp;
}

class empty_iterator final : public opIterator {
 public:
  bool next() override { return false; }
};

class complex_iterator final : public opIterator {
 public:
  explicit complex_iterator(sComplex* number) : number_(number) {}

  bool next() override {
    if (number_ == nullptr) return false;
    current_ = Slot::of(std::exchange(number_, nullptr));
    return true;
  }

 private:
  sComplex* number_;
};

class matrix_iterator final : public opIterator {
 public:
  matrix_iterator(IovAllocator* gc, const sMatrix* matrix)
      : gc_(gc), matrix_(matrix), rows_(matrix->rows()), columns_(matrix->columns()) {}

  bool next() override {
    // Without the test for rows, a 0 by 3 matrix would read a cell that it lacks.
    if (rows_ == 0 || column_ == columns_) return false;
    const Cell cell = matrix_cell(matrix_, row_, column_);
    current_ = cell.boxed != nullptr ? Slot::of(cell.boxed) : Slot::of(gc_, cell.number);
    // Rows run fastest: a 2 by 2 matrix gives (0,0), (1,0), (0,1), (1,1).
    if (++row_ == rows_) {
      row_ = 0;
      ++column_;
    }
    return true;
  }

 private:
  IovAllocator* gc_;
  const sMatrix* matrix_;
  int rows_;
  int columns_;
  int row_ = 0;
  int column_ = 0;
};

class list_iterator final : public opIterator {
 public:
  list_iterator(IovAllocator* gc, const sCons* cells) : gc_(gc), rest_(cells) {}

  bool next() override {
    // Each level of nested lists adds a native call to next().
    check_machine_stack();
    // Loops rather than tests once, since an element may itself be empty. An unsuitable element
    // throws only here, after the values before it were delivered.
    while (!inner_->next()) {
      if (rest_ == nullptr) return false;
      inner_ = MakeIterator(gc_, rest_->_hd);
      rest_ = rest_->_tl;
    }
    current_ = inner_->current();
    return true;
  }

 private:
  // All list iterators can share this one because it holds no position.
  static inline empty_iterator nothing_;

  IovAllocator* gc_;
  opIterator* inner_ = &nothing_;
  const sCons* rest_;
};

}  // namespace

range_iterator::range_iterator(const sRange& range) {
  const RangeSteps steps =
      CountRange(RealPart(range._initial), RealPart(range._next), RealPart(range._final));
  upcoming_ = steps.first;
  step_ = steps.step;
  left_ = steps.count;
  // Each addition rounds by at most half an ulp, so after k of them an element lies within
  // (1 + 2^-53)^k of |first| + k |step|: for at most a billion additions, well under twice that.
  // An infinite step fails the test.
  const double reach = std::fabs(steps.first) + steps.count * std::fabs(steps.step);
  // A count of zero with an infinite step gives NaN, which fails the comparison too.
  stays_finite_ = reach <= std::numeric_limits<double>::max() / 2;
}

opIterator* MakeIterator(IovAllocator* gc, sAnyval* value) {
  if (const auto* range = as<sRange>(value)) return gc_new<range_iterator>(gc, *range);
  // The first gc allocates the iterator; the second is its constructor's argument.
  if (const auto* matrix = as<sMatrix>(value)) return gc_new<matrix_iterator>(gc, gc, matrix);
  if (const auto* list = as<sList>(value)) return gc_new<list_iterator>(gc, gc, list->_list);
  if (auto* number = as<sComplex>(value)) return gc_new<complex_iterator>(gc, number);
  throw kMustBeRange;
}

}  // namespace rekon
