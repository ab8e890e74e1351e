#include "support/ranges.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/collector/traceable.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/range_count.h"
#include "platform/values/units.h"
#include "support/conversions.h"
#include "support/list.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

// Keeps a last element that rounding has pushed just past the end. The step is a difference, so it
// has the rounding error of its bounds, and that adds up over the `steps` to the end.
double count_slack(double first, double step, double steps) {
  constexpr double kLeast = 1e-14;
  const double error_of_step = DBL_EPSILON * 2 * (std::fabs(first / step) + 1);
  return std::clamp(steps * error_of_step, kLeast, kEndTolerance);
}

double bound_of(const sAnyval* value) {
  if (const auto* big = as<sBigComplex>(value)) return real_of_bigcomplex(big, false);
  if (const auto* text = as<sSymbolicExpression>(value)) return real_of_text(text->data.val, false);
  return real_of_number(as<sComplex>(value), false);
}

RangeSteps range_steps(const sRange* range) {
  const double first = bound_of(range->_initial);
  const double next = bound_of(range->_next);
  const double step = next - first;
  if (step == 0) return {first, step, 0};
  const double steps = StepsTo(first, next, bound_of(range->_final));
  const double count = std::trunc(steps + count_slack(first, step, steps)) + 1;
  if (!(count <= INT_MAX)) throw kRangeTooLong;
  return {first, step, static_cast<int>(std::max<double>(count, INT_MIN))};
}

bool says_whole(const sAnyval* flag) { return value_to_int(flag, false) == 1; }

// One range among the arguments, turning like a wheel of an odometer.
class Wheel {
 public:
  // Takes over a cell that holds a range, and puts the first element there.
  Wheel(IovAllocator* alloc, sCons* cell)
      : alloc_(alloc),
        cell_(cell),
        steps_(range_steps(as<sRange>(value_part(cell->_hd)))),
        unit_(unit_part(cell->_hd)) {
    show(steps_.first);
  }

  int count() const { return std::max(steps_.count, 0); }

  // Shows the next element; false when it has come round to the first.
  bool turn() {
    index_ = (index_ + 1) % steps_.count;
    show(index_ != 0 ? x_ + steps_.step : steps_.first);
    return index_ != 0;
  }

 private:
  void show(double x) {
    if (!std::isfinite(x)) throw se_code_name(kFaultOverflow);
    x_ = x;
    cell_->_hd = make_number(alloc_, x);
    if (!unit_is_dimensionless(unit_)) cell_->_hd = aUnitedValue::mk(alloc_, unit_, cell_->_hd);
  }

  IovAllocator* alloc_;
  sCons* cell_;
  RangeSteps steps_;
  sUnit* unit_;
  int index_ = 0;
  double x_ = 0;
};

// A column that is filled with results which must agree in their unit.
class Column {
 public:
  Column(IovAllocator* alloc, int rows) : alloc_(alloc), cells_(make_matrix(alloc, rows, 1)) {
    matrix_set_flag(cells_, kMatrixFromRange, true);
  }

  void store(int row, sAnyval* result) {
    if (!is_bare_zero(result)) unit_ = unit_fit(unit_, unit_part(result));
    if (unit_ == nullptr) throw "incompatible units";
    united_ = united_ || is<sUnitedValue>(result);
    matrix_store_value(alloc_, cells_, row, 0, value_part(result));
  }

  sAnyval* value() const {
    if (united_) return aUnitedValue::mk(alloc_, unit_, cells_);
    return cells_;
  }

 private:
  IovAllocator* alloc_;
  sMatrix* cells_;
  sUnit* unit_ = sIndeterminateUnitZero;
  bool united_ = false;
};

sAnyval* expand_range(IovAllocator* alloc, const sCons* flags, const sCons* arguments,
                      loop_func& callback) {
  sCons* const combination = ChainBuilder(alloc).append_all(arguments).cells();
  TracedVector<Wheel> wheels;
  for (sCons* cell = combination; cell != nullptr; cell = cell->_tl) {
    if (is<sRange>(value_part(cell->_hd)) && !says_whole(list_nth(flags, 0)))
      wheels.emplace_back(alloc, cell);
    if (flags != nullptr) flags = flags->_tl;
  }
  if (wheels.empty()) return callback.call(combination);

  constexpr std::int64_t kTooMany = kMaxMatrixCells + 1;
  std::int64_t rows = 1;
  for (const Wheel& wheel : wheels) rows = std::min(rows * wheel.count(), kTooMany);
  if (rows == kTooMany) throw kRangeTooLong;

  Column column(alloc, static_cast<int>(rows));
  for (int row = 0; row < rows; ++row) {
    sAnyval* result = callback.call(combination);
    if (is<sError>(result)) return result;
    column.store(row, result);
    for (auto wheel = wheels.rbegin(); wheel != wheels.rend() && !wheel->turn();) ++wheel;
  }
  return column.value();
}

}  // namespace

int range_count(const sAnyval* value) {
  if (const auto* range = as<sRange>(value)) return range_steps(range).count;
  return is<sComplex>(value) ? 1 : 0;
}

sAnyval* range_to_vector(IovAllocator* alloc, const sCons* flags, sCons* arguments,
                         loop_func& callback) {
  try {
    return expand_range(alloc, flags, arguments, callback);
  } catch (const char* text) {
    return MakeError(alloc, text);
  }
}

}  // namespace rekon
