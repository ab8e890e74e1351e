// And, or, and the tests and choices of generated code.
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

// A connective is named by the truth of one operand that settles it.
constexpr bool kAnd = false;
constexpr bool kOr = true;

template <bool kSettling>
sAnyval* eager(UfxCallContext*, sAnyval* a, sAnyval* b) {
  const bool first = truth_of(a);
  const bool second = truth_of(b);
  return truth_value(first == kSettling ? first : second);
}

// The second operand waits in a function of one parameter, which it does not use.
template <bool kSettling>
sAnyval* lazy(UfxCallContext* context, sAnyval* a, sAnyval* delayed) {
  if (truth_of(a) == kSettling) return truth_value(kSettling);
  return truth_value(truth_of(call_function(context, delayed, {sComplexZero})));
}

sAnyval* choose(UfxCallContext*, sAnyval* condition, sAnyval* then, sAnyval* otherwise) {
  sAnyval* chosen = truth_of(condition) ? then : otherwise;
  mark_shared(chosen);
  return chosen;
}

sAnyval* IsLambda(UfxCallContext*, sAnyval* value) { return truth_value(is_function(value)); }

sAnyval* available(UfxCallContext*, sAnyval* value) {
  return truth_value(!is_named(value, not_available_STRING));
}

}  // namespace

Rows logic_rows() {
  constexpr unsigned kWhole = kPlainFunction | kFunctionIgnoresVectorize;
  static const UfxRow rows[] = {
      {and_func_STRING, guarded<eager<kAnd>>, kPlainFunction},
      {or_func_STRING, guarded<eager<kOr>>, kPlainFunction},
      {and_op_STRING, guarded<lazy<kAnd>>, kFunctionIgnoresVectorize,
       "inline_uvcall(%lambda (a b) (if a (if (b 0) 1 0) 0))"},
      {or_op_STRING, guarded<lazy<kOr>>, kFunctionIgnoresVectorize,
       "inline_uvcall(%lambda (a b) (if a 1 (if (b 0) 1 0)))"},
      {"-ov_if", guarded<choose>, kWhole, "typed_uvcall"},
      {"IsLambda", IsLambda, kWhole, "typed_uvcall"},
      {"-available", available, kWhole},
  };
  return rows;
}

}  // namespace rekon
