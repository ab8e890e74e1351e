// Comparisons, alone and in chains. Real numbers have an order; equality also covers complex
// numbers, texts and matrices. All of them are exact.
#include <functional>

#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

// The fitted unit is dropped: the call matters only for the failure it throws when the two units
// do not go together.
void check_units_fit(sAnyval* a, sAnyval* b) {
  if (is<sUnitedValue>(a) || is<sUnitedValue>(b)) [[unlikely]] {
    fit_units(summand_unit(a), summand_unit(b));
  }
}

bool are_equal(UfxCallContext* context, sAnyval* a, sAnyval* b);

// Different shapes make matrices unequal, not an error. The first unequal cell ends the search, so
// a later cell that could not be compared goes unreported.
bool matrices_are_equal(UfxCallContext* context, const sMatrix* a, const sMatrix* b) {
  if (a->rows() != b->rows() || a->columns() != b->columns()) return false;
  // Cells may hold matrices in turn, so this function and are_equal can recurse as deep as the
  // data is nested.
  check_machine_stack();
  for (int j = 0; j < a->columns(); ++j) {
    poll_interruption(context, a->rows());
    for (int i = 0; i < a->rows(); ++i) {
      const Cell left = matrix_cell(a, i, j);
      const Cell right = matrix_cell(b, i, j);
      // If either cell is boxed, both become values and go through the full comparison, with its
      // checks of unit and kind.
      const bool equal = left.boxed == nullptr && right.boxed == nullptr
                             ? left.number == right.number
                             : are_equal(context, matrix_value(context->gc, a, i, j),
                                         matrix_value(context->gc, b, i, j));
      if (!equal) return false;
    }
  }
  return true;
}

bool are_equal(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  // Must come before the units are stripped below.
  check_units_fit(a, b);
  a = value_part(a);
  b = value_part(b);
  if (is<sComplex>(a) && is<sComplex>(b)) return number_of(a) == number_of(b);
  // Both kinds are tested before the types are compared, so a function against a number throws,
  // while a number against a text is merely unequal.
  for (sAnyval* operand : {a, b}) {
    if (!is<sComplex>(operand) && !is<sString>(operand) && !is<sMatrix>(operand)) {
      throw "cannot be compared";
    }
  }
  if (a->type != b->type) return false;
  if (is<sString>(a)) return as<sString>(a)->text() == as<sString>(b)->text();
  return matrices_are_equal(context, as<sMatrix>(a), as<sMatrix>(b));
}

// Comparing with kEqual turns the answer round for inequality: 3 and 4 give false, and false ==
// false is true.
template <bool kEqual>
sAnyval* equality(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  if (is<sComplex>(a) && is<sComplex>(b)) [[likely]] {
    return truth_value((number_of(a) == number_of(b)) == kEqual);
  }
  return truth_value(are_equal(context, a, b) == kEqual);
}

template <class Order>
sAnyval* ordering(UfxCallContext*, sAnyval* a, sAnyval* b) {
  check_units_fit(a, b);
  return truth_value(Order()(real_of(a), real_of(b)));
}

// The signature must match too, because the caller passes exactly two operands. This also keeps a
// chain from naming EvalBoolSequence, which stands in the same table.
const UfxRow& comparison_named(const sAnyval* name) {
  for (const UfxRow& row : comparison_rows()) {
    if (is_named(name, row.name) && row.entry.signature == fixed_signature(2)) return row;
  }
  throw "must be comparison";
}

// Takes the list of the operators' names, then the operands. Every link is tested, so that a faulty
// one is reported whatever the others say.
sAnyval* EvalBoolSequence(UfxCallContext* context, int count, sAnyval* const* arguments) {
  require_count(count, 2);
  Values operands(arguments + 1, count - 1);
  // Called for its check alone, over all operands at once.
  common_unit(operands);
  bool holds = true;
  for (sAnyval* name : elements(list_of(arguments[0]))) {
    require_count(operands.size(), 2);
    const UfxEntry compare = comparison_named(name).entry.entry;
    // The entry is guarded and returns its errors, so they are thrown again here; otherwise an
    // error would count as a false link. For 1 < 3 < 2 the links give true, then false, and the
    // chain is false.
    holds &= unless_error(compare.call(context, operands[0], operands[1])) == sComplexOne;
    operands = operands.subspan(1);
  }
  // Each link drops its left operand, so n names need n + 1 operands. With no names, a single
  // operand gives true.
  require_count(operands.size(), 1, 1);
  return truth_value(holds);
}

}  // namespace

Rows comparison_rows() {
  static const UfxRow rows[] = {
      {lthan_STRING, guarded<ordering<std::less<>>>, kPlainFunction, "-EqDimsDimless"},
      {Lteq_STRING, guarded<ordering<std::less_equal<>>>, kPlainFunction, "-EqDimsDimless"},
      {gthan_STRING, guarded<ordering<std::greater<>>>, kPlainFunction, "-EqDimsDimless"},
      {Gteq_STRING, guarded<ordering<std::greater_equal<>>>, kPlainFunction, "-EqDimsDimless"},
      {Equals_STRING, guarded<equality<true>>, kPlainFunction, "-EqDimsDimless"},
      {notequals_STRING, guarded<equality<false>>, kPlainFunction, "-EqDimsDimless"},
      {EvalBoolSequence_STRING, guarded<EvalBoolSequence>, kPlainFunction, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
