// Ranges, and sums and products over them. The compiler expands the latter into loops where it can.
#include "platform/functions/base/ranges.h"

#include "platform/functions/base/arithmetic.h"
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "platform/values/range_count.h"

namespace rekon {
namespace {

// Callers strip the range's unit first with value_part, so the steps are counted on bare numbers.
RangeSteps steps_of(const sRange* range) {
  return CountRange(real_of(range->_initial), real_of(range->_next), real_of(range->_final));
}

// Takes the first value, the last, and perhaps the second. Without one the step is 1 or -1.
sAnyval* mkRange(UfxCallContext* context, int count, sAnyval* const* bounds) {
  require_count(count, 2, 3);
  const double first = real_of(bounds[0]);
  const double last = real_of(bounds[1]);
  // The second element carries the direction: bounds 1 and 5 give 2, bounds 5 and 1 give 4, and
  // equal bounds 3 and 3 give 4.
  const double second = count == 3 ? real_of(bounds[2]) : last < first ? first - 1 : first + 1;
  // At 1e16 the neighbouring doubles are 2 apart, so adding 1 gives 1e16 again and the range would
  // never advance.
  if (count == 2 && second == first) throw "step lost in rounding";
  IovAllocator* gc = context->gc;
  sRange* range =
      aRange::mk(gc, make_number(gc, first), make_number(gc, second), make_number(gc, last));
  // One unit is put around the whole range, so all bounds must agree in it. A bare zero fits any
  // unit.
  return quantity(gc, range, common_unit(Values(bounds, count)));
}

sAnyval* not_empty(UfxCallContext*, sAnyval* value) {
  value = value_part(value);
  if (const auto* range = as<sRange>(value)) return truth_value(steps_of(range).count > 0);
  if (const auto* list = as<sList>(value)) return truth_value(list->_list != nullptr);
  // A scalar counts as one element, even if it is zero.
  if (is<sComplex>(value)) return sComplexOne;
  const auto* matrix = require<sMatrix>(value, "must be range");
  return truth_value(matrix->rows() > 0 && matrix->columns() > 0);
}

// `kCombine` of the values of `term`, starting from `kStart`. As in a compiled loop, there must be
// one.
template <auto kCombine, int kStart>
sAnyval* over_range(UfxCallContext* context, sAnyval* range, sAnyval* term) {
  // Without this check an empty range would quietly yield the start value, and a plain number
  // would be visited once as if it were a range.
  if (steps_of(require<sRange>(value_part(range), "must be range")).count == 0)
    throw kEmptyIterator;
  sAnyval* total = make_number(context->gc, kStart);
  // This single cell is both the loop's state and the argument list of the term: each turn writes
  // the current element into it.
  sCons index{range, nullptr};
  for_each_combination(context, &index, [&] {
    // The running total stays on the left, which keeps matrix products in the order of the range.
    total = kCombine(context, total, call_function(context, term, &index));
  });
  return total;
}

// The step follows the bounds, so 3 to 1 runs through 3, 2, 1 and is not empty.
template <auto kCombine, int kStart>
sAnyval* between(UfxCallContext* context, sAnyval* first, sAnyval* last, sAnyval* term) {
  sAnyval* const bounds[] = {first, last};
  return over_range<kCombine, kStart>(context, mkRange(context, 2, bounds), term);
}

}  // namespace

// Each level of the recursion loops over the first range it finds and leaves the cells after it to
// the next level.
void for_each_combination(UfxCallContext* context, sCons* cells,
                          const std::function<void()>& visit) {
  while (cells != nullptr && !is<sRange>(value_part(cells->_hd))) cells = cells->_tl;
  // With no range left the combination is complete. A list without any range, or a null one,
  // therefore gets one visit.
  if (cells == nullptr) return visit();
  check_machine_stack();
  sAnyval* const range = cells->_hd;
  const RangeSteps steps = steps_of(as<sRange>(value_part(range)));
  double element = steps.first;
  // The count decides when to stop, not a comparison with the last bound, so rounding in the added
  // steps cannot gain or lose a turn.
  for (int k = 0; k < steps.count; ++k, element += steps.step) {
    poll_interruption(context, 1);
    sComplex* number = make_number(context->gc, require_finite(element));
    cells->_hd = quantity(context->gc, number, unit_part(range));
    for_each_combination(context, cells->_tl, visit);
  }
  // An enclosing loop comes back to this cell on its next turn and must find the range there, not
  // its last element, or it would skip the cell as a plain value.
  cells->_hd = range;
}

Rows range_rows() {
  constexpr unsigned kWhole = kFunctionIgnoresVectorize;
  static const UfxRow rows[] = {
      {mkRange_STRING, guarded<mkRange>, kPlainFunction | kWhole, "-special_case"},
      {"not_empty", guarded<not_empty>, kPlainFunction | kWhole},
      {sum_op_STRING, guarded<over_range<sum_of, 0>>, kWhole, "typed_uvcall"},
      {prod_op_STRING, guarded<over_range<product_of, 1>>, kWhole, "typed_uvcall"},
      {"-range_sum", guarded<between<sum_of, 0>>, kWhole, "typed_uvcall"},
      {"-range_product", guarded<between<product_of, 1>>, kWhole, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
