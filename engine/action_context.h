// What all the actions of one engine work with.
#pragma once

#include "interfaces/component.h"
#include "interfaces/environment.h"

namespace rekon {

// Where the clients hear that an action goes on.
class ActionProgress {
 public:
  virtual void ContinuingAction(bool may_interrupt) = 0;

 protected:
  ~ActionProgress() = default;
};

// It takes no references, and outlives the actions.
struct ActionContext {
  IovAllocator* alloc = nullptr;
  IOvxComponent* compiler = nullptr;
  IOvxComponent* evaluator = nullptr;
  Environment* built_ins = nullptr;  // What is visible above the first region.
  // The same, where a lookup makes the running step depend on the built-in variable alone, so
  // that what the worksheet defines under the name does not reach the step.
  Environment* watched_built_ins = nullptr;
  ActionProgress* progress = nullptr;  // May be null.

  // Code whose parameters are the names that `env`, which may be null, leaves unresolved. Should
  // even an error fail to compile, that error value itself.
  sAnyval* compile(sAnyval* expression, Environment* env = nullptr) const;

  // The parameters of compile(expression), learnt without making the code where the compiler can
  // tell them.
  const sCons* free_names_of(sAnyval* expression) const;

  // Runs code with its parameters looked up in `env`; null when the evaluator fails. What is no
  // code is its own value.
  sAnyval* evaluate(sAnyval* code, Environment* env) const;
  // The same with the environment as a value, an sEnv, which may be one made before.
  sAnyval* evaluate_in(sAnyval* code, sAnyval* env_value) const;

  // compile(expression, env), which the clients hear of as they hear of an evaluation, since it
  // takes the place of the evaluation of code that would make the same.
  sAnyval* compile_as_evaluated(sAnyval* expression, Environment* env) const;
};

// `value` if it is a whole compiled expression, else null.
inline const sLambda* as_code(const sAnyval* value) {
  const auto* lambda = as<sLambda>(value);
  return lambda != nullptr && (lambda->_flags & kLambdaCompiledUnit) != 0 ? lambda : nullptr;
}

// The identifiers that `code` needs values for.
inline const sCons* free_names(const sAnyval* code) {
  return as_code(code) != nullptr ? as_code(code)->_bvs : nullptr;
}

}  // namespace rekon
