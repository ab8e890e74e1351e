#include "engine/action_context.h"

#include "platform/com/com_ptr.h"
#include "platform/values/constructors.h"

namespace rekon {
namespace {

sAnyval* call(IovAllocator* alloc, IOvxComponent* component, sAnyval* first, sAnyval* second) {
  UfxCallContext context{alloc, nullptr};
  sAnyval* inputs[] = {first, second};
  sAnyval* output = nullptr;
  return component->Eval(&context, 2, inputs, &output) == S_OK ? output : nullptr;
}

}  // namespace

// The compiler reads the environment while it compiles, and keeps no hold of the value that hands
// it over, so that value lies here rather than in a block that would be garbage at once.
sAnyval* ActionContext::compile(sAnyval* expression, Environment* env) const {
  sEnv carried{{}, env};
  return call(alloc, compiler, env != nullptr ? &carried : nullptr, expression);
}

const sCons* ActionContext::free_names_of(sAnyval* expression) const {
  const auto scan = query<IFreeNameScan>(compiler);
  if (!scan) return free_names(compile(expression));
  UfxCallContext context{alloc, nullptr};
  sCons* names = nullptr;
  scan->FreeNames(&context, expression, &names);
  return names;
}

sAnyval* ActionContext::compile_as_evaluated(sAnyval* expression, Environment* env) const {
  if (progress != nullptr) progress->ContinuingAction(true);
  sAnyval* code = compile(expression, env);
  if (progress != nullptr) progress->ContinuingAction(false);
  return code;
}

sAnyval* ActionContext::evaluate(sAnyval* code, Environment* env) const {
  return is<sLambda>(code) ? evaluate_in(code, aEnv::mk(alloc, env)) : code;
}

sAnyval* ActionContext::evaluate_in(sAnyval* code, sAnyval* env_value) const {
  return is<sLambda>(code) ? call(alloc, evaluator, code, env_value) : code;
}

}  // namespace rekon
