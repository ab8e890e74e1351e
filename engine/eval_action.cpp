#include "engine/eval_action.h"

#include "engine/environments.h"
#include "engine/marks.h"
#include "engine/tree_walks.h"
#include "support/matrix_helpers.h"

namespace rekon {
namespace {

class EvalAction final : public Action {
 public:
  EvalAction(const ActionContext& context, sAnyval* code, Environment* bindings)
      : context_(context), code_(code), bindings_(bindings), inputs_(free_names(code)) {}

  // Found once, since the code never changes: the scheduler asks at every run.
  const sCons* inputs() override { return inputs_; }
  bool keeps_inputs() const override { return true; }

  StepResult step(Environment* env) override {
    IovAllocator* alloc = context_.alloc;
    if (bindings_ != nullptr) env = make_env_chain(alloc, bindings_, env);
    sAnyval* result = context_.evaluate(code_, env);
    if (as_code(result) != nullptr) {
      return StepResult::continue_with(make_eval_action(context_, result, bindings_));
    }
    if (is<sError>(result)) {
      // Binding stops at the first name that fails, but a region depends on all of its names.
      for (const sAnyval* name : elements(inputs())) lookup(env, looked_up_name(name));
    }
    return StepResult::done(
        map_leaves(alloc, result, [&](sAnyval* leaf) { return factor_matrix_unit(alloc, leaf); }));
  }

 private:
  const ActionContext& context_;
  sAnyval* code_;
  Environment* bindings_;
  const sCons* inputs_;
};

}  // namespace

Action* make_eval_action(const ActionContext& context, sAnyval* code, Environment* bindings) {
  return gc_new<EvalAction>(context.alloc, context, code, bindings);
}

}  // namespace rekon
