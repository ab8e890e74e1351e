// The engine as the evaluator of its own actions, and as an interpreter of text.
#include <cstdio>

#include "engine/core_compute_eng.h"
#include "platform/com/activation.h"
#include "platform/values/constructors.h"
#include "platform/values/shared.h"
#include "runtime/execute.h"
#include "support/sexp.h"

namespace rekon {

// `selector` says in which of the two environments the code's parameters are looked up.
sAnyval* CCoreComputeEng::Run(sLambda* code, sAnyval* default_env, sAnyval* alternate_env,
                              sAnyval* selector) try {
  const Resources& resources = *resources_;
  Execute execute(resources.collector.get(), allocator(), resources.continue_callback,
                  resources.symbolic.get(), resources.translator.get(), resources.compiler.get(),
                  &current_seed_, unit_system_, default_env, alternate_env);
  sAnyval* result = nullptr;
  if (FAILED(execute.EvalLambdaInEnv(code, selector, &result))) throw "unknown error";
  return result;
} catch (...) {
  return error_from_exception(allocator());
}

sAnyval* CCoreComputeEng::EvalInEngine(sLambda* code, sAnyval* environment) {
  sAnyval* built_ins = table().tracking_env_value(CurrentEnvironment());
  ContinuingAction(true);
  sAnyval* result = Run(code, built_ins, environment, sComplexOne);
  ContinuingAction(false);
  return result;
}

HRESULT CCoreComputeEng::Eval(UfxCallContext*, int arity, sAnyval** inputs, sAnyval** output) {
  if (arity != 2 || inputs == nullptr || output == nullptr || !is<sLambda>(inputs[0]) ||
      (inputs[1] != nullptr && !is<sEnv>(inputs[1]))) {
    return S_FALSE;
  }
  sAnyval* value = nullptr;
  const auto evaluate = [&] {
    value = EvalInEngine(as<sLambda>(inputs[0]), inputs[1]);
    return S_OK;
  };
  // The call of an action belongs to the client's call that is being served already.
  const HRESULT result = is_computing() ? evaluate() : Serve(evaluate);
  if (SUCCEEDED(result)) *output = value;
  return result;
}

bool CCoreComputeEng::EnsureInitialized() {
  if (resources_) return true;
  const auto collector = create_instance<IGarbageCollector>(kCollectorProgID);
  const auto functions = create_instance<IFunctionManager>(kFunctionManagerProgID);
  if (!collector || !functions || FAILED(functions->LoadAllFunctions())) return false;
  const auto symbolic = CreateOvxComponent(kSymbolicEngineProgID, nullptr);
  if (!symbolic ||
      FAILED(Initialize(10, 1, collector.get(), nullptr, functions.get(), symbolic.get()))) {
    return false;
  }
  own_functions_ = functions;
  return true;
}

// The message of the failure, or an empty one.
const char* CCoreComputeEng::InterpretText(const char* text) {
  sAnyval* expression = nullptr;
  try {
    expression = text != nullptr ? sexp_build(allocator(), text) : nullptr;
  } catch (const char* refusal) {  // A text nested too deeply.
    return refusal;
  }
  if (expression == nullptr) return "could not parse expression";
  auto* code = as<sLambda>(action_context().compile(expression));
  if (code == nullptr) return "could not compile expression";
  const sAnyval* value = Run(code, aEnv::mk(allocator(), CurrentEnvironment()), nullptr, nullptr);
  return is<sError>(value) ? "could not evaluate expression" : "";
}

HRESULT CCoreComputeEng::Interpret(const char* text, int size, char* buffer) {
  const char* message = "could not initialize compute engine";
  if (EnsureInitialized()) {
    message = "unknown error";
    Serve([&] {
      message = InterpretText(text);
      return S_OK;
    });
  }
  if (buffer != nullptr && size > 0) std::snprintf(buffer, size, "%s", message);
  return *message == '\0' ? S_OK : S_FALSE;
}

}  // namespace rekon
