#include "engine/compile_action.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/definition_rewriting.h"
#include "engine/environments.h"
#include "engine/eval_action.h"
#include "engine/left_side.h"
#include "engine/marks.h"
#include "engine/recompilation.h"
#include "platform/values/table_env.h"
#include "platform/values/units.h"
#include "support/sexp.h"

namespace rekon {
namespace {

// Hands `visit` the one name that a definition of `lhs` defines, with `side` as name_defined_by
// takes it; false where it does not define one name on its own.
template <class Side>
bool visit_name_defined_by(sAnyval* lhs, Side side, TextVisitor visit) {
  std::string room;
  const std::optional<std::string_view> name = name_defined_by(lhs, side, room);
  if (name) visit(*name);
  return name.has_value();
}

class DefiningAction : public Action {
 public:
  // With `symbolic_twin`, the action is that of the twin of a definition, whose right side is
  // `rhs` in symbolic mode.
  DefiningAction(const ActionContext& context, sAnyval* lhs, sAnyval* rhs,
                 bool symbolic_twin = false)
      : context_(context), lhs_(lhs), rhs_(rhs), symbolic_twin_(symbolic_twin) {}

  const sCons* defined_names() override {
    try {
      return names_defined_by(context_.alloc, lhs_, right_side());
    } catch (const char*) {
      return nullptr;  // The text becomes the value when the action is compiled.
    }
  }

  // Most left sides are a name on its own, which names_defined_by answers with a list of one.
  bool visit_defined_names(TextVisitor visit) override {
    return symbolic_twin_ ? visit_name_defined_by(lhs_, true, visit)
                          : visit_name_defined_by(lhs_, rhs_, visit);
  }

 protected:
  // A twin puts its right side in symbolic mode when that is first wanted, and keeps it so: most
  // twins are never computed, and posting one needs no more than the names it defines.
  sAnyval* right_side() {
    if (std::exchange(symbolic_twin_, false)) rhs_ = in_mode(context_.alloc, true, rhs_);
    return rhs_;
  }

  const ActionContext& context_;
  sAnyval* lhs_;
  sAnyval* rhs_;
  bool symbolic_twin_;
};

// Compiles once. A draft learns which names are free, without making code. Then those that are
// built in, the operators above all, are compiled into the code with their present values. This
// step reads the values of those names only, and of every other name no more than whether it is
// built in: a new value of such a name repeats no more than the evaluation, but its becoming a
// built-in variable repeats the compilation too.
class CompileAction final : public DefiningAction {
 public:
  using DefiningAction::DefiningAction;

  const sCons* inputs() override {
    if (draft_ == nullptr) draft_ = make_draft();
    return draft_->parameters;
  }

  StepResult step(Environment* env) override {
    const Draft draft = *(draft_ != nullptr ? std::exchange(draft_, nullptr) : make_draft());
    Known known(context_.alloc);
    names_to_bind(draft, env, known);
    if (known.empty()) {
      sAnyval* code = context_.compile(draft.expression);
      return StepResult::continue_with(make_eval_action(context_, code, draft.bindings));
    }
    // The code of the call would see the names through the draft's bindings, as all its code does.
    // Without them it sees what was just looked up.
    Environment* view = env;
    std::span<sAnyval* const> found = known.found();
    if (draft.bindings != nullptr) {
      view = make_env_chain(context_.alloc, draft.bindings, env);
      found = {};
    }
    // The environment serves the compilation alone, which the compiler does within the call.
    RecompilationRoom room;
    Environment* values =
        !known.few().empty()
            ? recompilation_env(context_, known.few(), draft.expression, view, found, &room)
            : recompilation_env(context_, known.list(), draft.expression, view, found, &room);
    if (values != nullptr) {
      sAnyval* code = context_.compile_as_evaluated(draft.expression, values);
      Action* next = make_eval_action(context_, code, draft.bindings);
      return as_code(code) != nullptr ? StepResult::continue_with(next) : next->step(env);
    }
    // Run as a part of this step, the call is forgotten as soon as it has made the code.
    sAnyval* code = make_recompilation(context_, known.list(), draft.expression);
    return make_eval_action(context_, code, draft.bindings)->step(env);
  }

 private:
  struct Draft {
    sAnyval* expression;
    bool is_plot;
    Environment* bindings;
    const sCons* parameters;  // Those of the expression's code.
  };

  RewrittenDefinition rewrite() {
    try {
      return rewrite_definition(context_.alloc, lhs_, right_side());
    } catch (const char* text) {
      return {sexp_build(context_.alloc, "(-mkError '%s)", text)};
    }
  }

  Draft* make_draft() {
    IovAllocator* alloc = context_.alloc;
    const auto [expression, bindings, is_plot] = rewrite();
    Environment* table =
        bindings != nullptr ? make_table_env(alloc, bindings)->environment : nullptr;
    return gc_new<Draft>(alloc, expression, is_plot, table, context_.free_names_of(expression));
  }

  // The names to bind, and their values as they were looked up in the step's environment. The
  // first few lie here, on the machine stack, where the collector sees them: the list of the names
  // is made only for code that takes it, or when they are too many to keep here, and then the
  // values are not kept.
  class Known {
   public:
    explicit Known(IovAllocator* alloc) : alloc_(alloc), more_(alloc) {}

    // Every one of `parameters`, with no values.
    void take_all(const sCons* parameters) {
      all_ = parameters;
      whole_ = true;
    }
    void add(sAnyval* parameter, sAnyval* value) {
      if (count_ < kFew) {
        parameters_[count_] = parameter;
        values_[count_] = value;
      } else {
        if (count_ == kFew) {
          for (sAnyval* earlier : parameters_) more_.append(earlier);
        }
        more_.append(parameter);
      }
      ++count_;
    }

    bool empty() const { return whole_ ? all_ == nullptr : count_ == 0; }
    // Empty where they are not all here.
    std::span<sAnyval* const> few() const {
      if (whole_ || count_ > kFew) return {};
      return std::span(parameters_).first(count_);
    }
    std::span<sAnyval* const> found() const {
      if (whole_ || count_ > kFew) return {};
      return std::span(values_).first(count_);
    }
    const sCons* list() const {
      if (whole_) return all_;
      if (count_ > kFew) return more_.cells();
      ChainBuilder cells(alloc_);
      for (sAnyval* parameter : few()) cells.append(parameter);
      return cells.cells();
    }

   private:
    static constexpr std::size_t kFew = 8;
    IovAllocator* alloc_;
    std::array<sAnyval*, kFew> parameters_{};
    std::array<sAnyval*, kFew> values_{};
    std::size_t count_ = 0;
    ChainBuilder more_;
    const sCons* all_ = nullptr;
    bool whole_ = false;
  };

  // A range stays a parameter, so that the evaluator can loop over it. Only a plot takes them all.
  void names_to_bind(const Draft& draft, Environment* env, Known& known) const {
    if (draft.is_plot) return known.take_all(draft.parameters);
    for (sAnyval* parameter : elements(draft.parameters)) {
      // Both lookups take the name as one text, made once.
      const std::string name(looked_up_name(parameter));
      if (!context_.watched_built_ins->lookup(name.c_str())) continue;
      sAnyval* value = env->lookup(name.c_str());
      if (is<sRange>(value_part(value))) continue;
      known.add(parameter, value);
    }
  }

  Draft* draft_ = nullptr;  // Kept only from the question for the inputs to the step.
};

// Asks the optimiser for a better right side, and has that compiled; failing that, the given one.
class OptimizeAction final : public DefiningAction {
 public:
  using DefiningAction::DefiningAction;

  StepResult step(Environment* env) override {
    sAnyval* operand = symbolic_operand(rhs_);
    sAnyval* best = optimized(operand != nullptr ? operand : rhs_, env);
    sAnyval* rhs = in_mode(context_.alloc, operand != nullptr, best);
    return StepResult::continue_with(make_compile_action(context_, lhs_, rhs, false));
  }

 private:
  sAnyval* optimized(sAnyval* rhs, Environment* env) const {
    const auto* pair = as<sPair>(rhs);
    if (pair == nullptr) return rhs;
    sAnyval* call = sexp_build(context_.alloc, "(-Optimize10 '%a %a)", pair->_first, pair->_second);
    sAnyval* answer = context_.evaluate(context_.compile(call),
                                        make_filtering_env(context_.alloc, env, FilterOutRanges));
    return answer == nullptr || is<sError>(answer) ? pair->_first : answer;
  }
};

// The twin of a definition, whose right side is `rhs` in symbolic mode. Most twins are never
// computed, and posting one needs no more than the names it defines, so a twin is this small
// action until it is first wanted for more: then it makes the action that compiles the twin, and
// hands that all the work from there on.
class SymbolicTwin final : public Action {
 public:
  // `lhs` is not null.
  SymbolicTwin(const ActionContext& context, sAnyval* lhs, sAnyval* rhs)
      : context_(context), lhs_(lhs), rhs_(rhs) {}

  const sCons* defined_names() override { return work().defined_names(); }

  bool visit_defined_names(TextVisitor visit) override {
    if (lhs_ == nullptr) return work_->visit_defined_names(visit);
    return visit_name_defined_by(lhs_, true, visit);
  }

  const sCons* inputs() override { return work().inputs(); }
  StepResult step(Environment* env) override { return work().step(env); }

 private:
  Action& work() {
    if (lhs_ != nullptr) {
      Action* work = gc_new<CompileAction>(context_.alloc, context_, lhs_, rhs_, true);
      lhs_ = nullptr;
      work_ = work;
    }
    return *work_;
  }

  const ActionContext& context_;
  // The sides until the work is handed on, and then the action that does it, with no left side.
  sAnyval* lhs_;
  union {
    sAnyval* rhs_;
    Action* work_;
  };
};

}  // namespace

Action* make_compile_action(const ActionContext& context, sAnyval* lhs, sAnyval* rhs,
                            bool optimize) {
  if (optimize) return gc_new<OptimizeAction>(context.alloc, context, lhs, rhs);
  return gc_new<CompileAction>(context.alloc, context, lhs, rhs);
}

Action* make_symbolic_twin(const ActionContext& context, sAnyval* lhs, sAnyval* rhs,
                           bool optimize) {
  if (optimize) return make_compile_action(context, lhs, in_mode(context.alloc, true, rhs), true);
  if (lhs == nullptr) return gc_new<CompileAction>(context.alloc, context, lhs, rhs, true);
  return gc_new<SymbolicTwin>(context.alloc, context, lhs, rhs);
}

}  // namespace rekon
