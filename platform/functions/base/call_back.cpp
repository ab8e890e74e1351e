/*
 * Connects functions with the evaluator behind their context: they can ask it whether to go on and
 * have it call a function that they were given. The list form of call_function marks its arguments
 * as shared, chains them and passes them to the other form, which counts as work for
 * poll_interruption. Failures are thrown as texts.
 */
#include "platform/functions/base/call_back.h"

#include "platform/functions/base/guarded.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"

namespace rekon {

IUfxToCore& evaluator(UfxCallContext* context) {
  if (context->callback == nullptr) throw "illegal context";
  return *context->callback;
}

void poll_interruption(UfxCallContext* context, std::size_t work) {
  constexpr std::size_t kWorkBetweenPolls = 1 << 16;
  // Kept between calls, so that a recursion into many small matrices gets to ask as well.
  static std::size_t work_done = 0;
  work_done += work;
  // The limit is 65536, so calls alone, at 64 each, lead to a question at every 1024th.
  if (work_done < kWorkBetweenPolls) return;
  work_done = 0;
  // Without a callback there is nobody to ask, and the work goes on.
  if (context->callback != nullptr && context->callback->ContinuingAction(1) == S_FALSE) {
    throw "interrupted";
  }
}

bool is_function(const sAnyval* value) { return is<sLambda>(value) || is<sFunction>(value); }

sAnyval* call_function(UfxCallContext* context, sAnyval* function, sCons* arguments) {
  if (!is_function(function)) throw "must be function";
  constexpr std::size_t kWorkOfCall = 64;
  poll_interruption(context, kWorkOfCall);
  sAnyval* result = nullptr;
  // The evaluator tells a built-in function from a lambda by its kind.
  const HRESULT status =
      evaluator(context).EvalLambdaByRef(reinterpret_cast<sLambda*>(function), arguments, &result);
  // S_FALSE is a success code that FAILED does not catch, so it needs this test of its own.
  if (status == S_FALSE) throw "interrupted";
  if (FAILED(status) || result == nullptr) throw "unknown error";
  return unless_error(result);
}

sAnyval* call_function(UfxCallContext* context, sAnyval* function,
                       std::initializer_list<sAnyval*> arguments) {
  for (sAnyval* argument : arguments) mark_shared(argument);
  return call_function(context, function, make_chain(context->gc, arguments));
}

}  // namespace rekon
