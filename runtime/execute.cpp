// The evaluator as the call-back of built-in functions.
#include "runtime/execute.h"

#include "platform/com/activation.h"
#include "platform/values/cells.h"
#include "platform/values/float_guard.h"
#include "platform/values/units.h"
#include "support/list.h"
#include "support/saved_value.h"

namespace rekon {

// Gives built-in functions a way back into the evaluator. Each way of calling a function value
// ends in ApplyFunction, where Protected turns an exception into an error value, so the HRESULT
// says only whether the run was interrupted. Arguments that come as a list are first laid out as
// an array by WithChain. EvalLambdaArgs adds the values-only mode on top, which the by-reference
// call does without.
Execute::Execute(IGarbageCollector* collector, IovAllocator* allocator, IContinue* sink,
                 IOvxComponent* symbolic, IOvxComponent* /*translator*/,
                 IOvxComponent* /*compiler*/, int* seed, int unit_system,
                 sAnyval* default_environment, sAnyval* alternate_environment)
    : context_{allocator, this},
      collector_(collector),
      sink_(sink),
      symbolic_(symbolic),
      seed_(seed),
      unit_system_(unit_system),
      default_environment_(default_environment),
      alternate_environment_(alternate_environment),
      stack_(collector) {
  // The table is static and serves every evaluator, so only the first one made has to publish it.
  if (shortcuts_ == nullptr) RunShortcuts(true);
}

HRESULT Execute::QueryInterface(const IID&, void** out) {
  if (out != nullptr) *out = nullptr;
  return E_NOINTERFACE;
}
std::uint32_t Execute::AddRef() { return 0; }
std::uint32_t Execute::Release() { return 0; }

// The collector finds a built-in's locals by itself.
HRESULT Execute::RegisterFunction(sAnyval**) { return S_OK; }
HRESULT Execute::RegisterLocal(sAnyval**) { return S_OK; }
HRESULT Execute::UnregisterLocal(sAnyval**) { return S_OK; }
HRESULT Execute::UnregisterFunction() { return S_OK; }
HRESULT Execute::DeleteIfNeeded(sAnyval**) { return S_OK; }

HRESULT Execute::SetSeed(int seed) {
  *seed_ = seed;
  return S_OK;
}

HRESULT Execute::GetSeed(int* out) {
  *out = *seed_;
  return S_OK;
}

HRESULT Execute::GetUnitSystem(int* out) {
  *out = unit_system_;
  return S_OK;
}

// No sink counts as permission to go on. On S_FALSE the flag makes the calls below answer S_FALSE
// too, and -1 uses up the instruction budget, so running code does not first spend what is left of
// its 256.
HRESULT Execute::ContinuingAction(int) {
  const HRESULT answer = sink_ != nullptr ? sink_->FContinue() : S_OK;
  if (answer == S_FALSE) {
    interrupted_ = true;
    until_poll_ = -1;
  }
  return answer;
}

HRESULT Execute::EvalLambda(sLambda* f, sCons* args, sAnyval** out) {
  return WithChain(&Execute::EvalLambdaArgs, f, args, out);
}

// Unlike EvalLambda, this neither marks the arguments as shared nor drops units.
HRESULT Execute::EvalLambdaByRef(sLambda* f, sCons* args, sAnyval** out) {
  return WithChain(&Execute::ApplyFunction, f, args, out);
}

HRESULT Execute::EvalLambda1(sLambda* f, sAnyval* a, sAnyval** out) {
  return EvalLambdaV(f, out, {a});
}

HRESULT Execute::EvalLambda2(sLambda* f, sAnyval* a, sAnyval* b, sAnyval** out) {
  return EvalLambdaV(f, out, {a, b});
}

HRESULT Execute::EvalLambdaV(sLambda* f, sAnyval** out, std::initializer_list<sAnyval*> arguments) {
  return EvalLambdaArgs(f, arguments, out);
}

HRESULT Execute::WithChain(Application apply, sAnyval* f, const sCons* arguments, sAnyval** out) {
  *out = Protected([&] {
    // The scope lies inside the protected body and must outlive the call, because the array
    // belongs to it. The HRESULT of the call can be dropped: `interrupted_` gives the same answer
    // below.
    ValueStack::Scope scope;
    const auto array = scope.TakeArray<sAnyval*>(list_length(arguments));
    auto next = array.begin();
    for (sAnyval* argument : elements(arguments)) *next++ = argument;
    sAnyval* result;
    (this->*apply)(f, array, &result);
    return result;
  });
  return interrupted_ ? S_FALSE : S_OK;
}

HRESULT Execute::EvalLambdaArgs(sAnyval* f, Arguments arguments, sAnyval** out) {
  const SavedValue mode(values_only_, true);
  // Marked before the call, since the caller still holds these values while the function works on
  // them.
  for (sAnyval* argument : arguments) mark_shared(argument);
  const HRESULT answer = ApplyFunction(f, arguments, out);
  *out = value_part(*out);
  return answer;
}

HRESULT Execute::ApplyFunction(sAnyval* f, Arguments arguments, sAnyval** out) {
  const FloatGuard guard;
  // With position 0 an error caught here is not stamped with the place of the application that is
  // still waiting.
  const SavedValue position(current_->position, 0);
  *out = Protected([&]() -> sAnyval* {
    if (const auto* lambda = as<sLambda>(f)) return CallLambda(*lambda, arguments);
    if (const auto* function = as<sFunction>(f)) return CallNative(*function, arguments);
    return mkError(&context_, "must be function");
  });
  return interrupted_ ? S_FALSE : S_OK;
}

// Here S_FALSE means that no compiler could be made, and `out` is then not written.
HRESULT Execute::Compile(sAnyval* env, sAnyval* src, sAnyval** out) {
  const auto compiler = CreateOvxComponent(kCompilerProgID, gc());
  if (!compiler) return S_FALSE;
  sAnyval* inputs[] = {ResolveEnvironment(env), src};
  return compiler->Eval(&context_, 2, inputs, out);
}

}  // namespace rekon
