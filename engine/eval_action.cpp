#include "engine/eval_action.h"

#include "engine/environments.h"
#include "engine/marks.h"
#include "engine/tree_walks.h"
#include "support/matrix_helpers.h"

namespace rekon {
namespace {

// Whether `value` plainly holds no matrix: none among its lists and pairs, down to `levels` of
// them. A deeper value does not count as plain.
bool holds_no_matrix(const sAnyval* value, int levels) {
  if (const auto* list = as<sList>(value)) {
    if (levels == 0) return false;
    for (const sAnyval* element : elements(list->_list)) {
      if (!holds_no_matrix(element, levels - 1)) return false;
    }
    return true;
  }
  if (const auto* pair = as<sPair>(value)) {
    return levels > 0 && holds_no_matrix(pair->_first, levels - 1) &&
           holds_no_matrix(pair->_second, levels - 1);
  }
  return !is<sMatrix>(value);
}

// Most code sees its names in the step's environment alone. Such an action has no field for
// bindings, which keeps it in a smaller block: every region keeps one.
class EvalAction : public Action {
 public:
  EvalAction(const ActionContext& context, sAnyval* code) : context_(context), code_(code) {}

  // The code never changes, so neither does the list, which the code holds: the scheduler asks at
  // every run, and a field to keep it would take this action into a larger block.
  const sCons* inputs() override { return free_names(code_); }
  bool keeps_inputs() const override { return true; }

  StepResult step(Environment* env) override { return run(env, nullptr); }

 protected:
  StepResult run(Environment* env, Environment* bindings) {
    IovAllocator* alloc = context_.alloc;
    if (bindings != nullptr) env = make_env_chain(alloc, bindings, env);
    sAnyval* result = context_.evaluate_in(code_, value_of(env));
    if (as_code(result) != nullptr) {
      return StepResult::continue_with(make_eval_action(context_, result, bindings));
    }
    if (is<sError>(result)) {
      // Binding stops at the first name that fails, but a region depends on all of its names.
      for (const sAnyval* name : elements(inputs())) lookup(env, looked_up_name(name));
    }
    // Only a matrix can change, so a plain result, which most are, is kept as it is. Any other is
    // copied, and the copy refuses a value too deep for the machine stack.
    constexpr int kPlainLevels = 8;
    check_machine_stack();
    if (holds_no_matrix(result, kPlainLevels)) return StepResult::done(result);
    return StepResult::done(
        map_leaves(alloc, result, [&](sAnyval* leaf) { return factor_matrix_unit(alloc, leaf); }));
  }

 private:
  // A chain runs its step in the same environment every time, and nothing changes a value that
  // stands for an environment, so one serves all the runs in it. The first lies in the action,
  // which a run reads anyway, and is never made again in place: a value may be held elsewhere.
  // The environment that the value stands for is the one it was made for.
  sAnyval* value_of(Environment* env) {
    if (env != (env_value_ != nullptr ? env_value_->environment : nullptr)) {
      if (own_env_value_.environment == nullptr) {
        own_env_value_.environment = env;
        env_value_ = &own_env_value_;
      } else {
        env_value_ = aEnv::mk(context_.alloc, env);
      }
    }
    return env_value_;
  }

  const ActionContext& context_;
  sAnyval* const code_;
  sEnv* env_value_ = nullptr;
  sEnv own_env_value_{{}, nullptr};
};

// Code whose names are looked up in bindings of its own before the step's environment.
class BoundEvalAction final : public EvalAction {
 public:
  BoundEvalAction(const ActionContext& context, sAnyval* code, Environment* bindings)
      : EvalAction(context, code), bindings_(bindings) {}

  StepResult step(Environment* env) override { return run(env, bindings_); }

 private:
  Environment* bindings_;
};

}  // namespace

Action* make_eval_action(const ActionContext& context, sAnyval* code, Environment* bindings) {
  if (bindings == nullptr) return gc_new<EvalAction>(context.alloc, context, code);
  return gc_new<BoundEvalAction>(context.alloc, context, code, bindings);
}

}  // namespace rekon
