#include "compiler/tree/propagate.h"

#include <algorithm>

#include "compiler/tree/compilation.h"
#include "compiler/tree/normalize.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/simplify.h"
#include "compiler/tree/statements.h"
#include "compiler/tree/substitute.h"
#include "compiler/tree/unit_facts.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

// A lambda of more statements than this is inlined only where it has a single use.
constexpr int kSmallLambda = 40;
constexpr std::size_t kMaxInlineDepth = 16;

// Returning "not available" is an error of the call, which a copy of the body would not raise.
bool MayYieldNothing(const asn_lambda& lambda) {
  bool mentioned = false;
  for (Statement statement : lambda.code) {
    ForEachOperand(statement, [&](asn* operand) {
      mentioned = mentioned || LiteralOf<sIdentifier>(operand) == not_available_sUnIdent;
    });
  }
  return mentioned;
}

class Propagator {
 public:
  Propagator(asn_lambda* lambda, int& inline_budget, bool decide_branches)
      : lambda_(lambda), budget_(inline_budget), decide_branches_(decide_branches) {}

  void Run() {
    // Normalising a lambda links its parameters to the part variables that its first statements
    // compute. A lambda that an expansion has just made comes here without an analysis to undo
    // that, and the link would turn those statements into copies of their own targets.
    for (asn_variable* parameter : lambda_->parameters) {
      parameter->value_variable = parameter->unit_variable = nullptr;
    }
    out_.reserve(lambda_->code.size());
    for (Statement statement : lambda_->code) optimize(statement);
    lambda_->code.assign(out_.begin(), out_.end());
    lambda_->size = static_cast<int>(out_.size());
    for (Statement statement : out_) {
      if (const asn_lambda* inner = as<asn_lambda>(statement.value)) lambda_->size += inner->size;
    }
  }

 private:
  void optimize(Statement statement) {
    check_machine_stack();
    ForEachOperand(statement, [&](asn*& operand) {
      if (asn* known = BoundValueOf(operand)) {
        operand = known;
        MarkChanged();
      }
    });
    if (asn_lambda* inner = as<asn_lambda>(statement.value)) {
      Propagator(inner, budget_, decide_branches_).Run();
    }
    if (as<asn_label>(statement.value)) reachable_ = true;
    if (asn_apply* call = as<asn_apply>(statement.value)) {
      if (Expand(statement.target, *call) || Inline(statement.target, *call)) return MarkChanged();
      if (const asn_label* label = JumpTarget(statement); label && label->heads_loop) CloseLoop();
    }
    if (IsLoopHead(statement)) open_loops_.emplace_back();
    if (Has(statement, kCallNoReturn)) reachable_ = false;
    if (statement.target != nullptr) SetBoundValue(statement.target, statement.value);
    if (!open_loops_.empty() && statement.target != nullptr && as<asn_variable>(statement.value)) {
      open_loops_.back().push_back(statement.target);
    }
    out_.push_back(statement);
  }

  // The code after a loop goes on reading the loop's copies, which can be moved out to it. Their
  // originals would stay behind as second names for the arrays that the loop stores into.
  void CloseLoop() {
    for (asn_variable* copy : open_loops_.back()) {
      if (copy->holds != Part::kUnit) copy->bound_value = nullptr;
    }
    open_loops_.pop_back();
  }

  // A simpler atom with the same value, or null.
  asn* BoundValueOf(asn* atom) const {
    const asn_variable* variable = as<asn_variable>(atom);
    if (variable == nullptr) return nullptr;
    if (sUnit* unit = ExactUnit(variable->unit_fact)) return MakeLiteral(unit);
    asn* bound = variable->bound_value;
    if (bound == nullptr || !bound->is_atom()) return nullptr;
    // A closure can run after a loop has come round to the original but not yet to the copy.
    if (bound->kind == NodeKind::kVariable && variable->owner != lambda_) return nullptr;
    return bound;
  }

  // Remembers a value that stays true for as long as the variable holds it.
  static void SetBoundValue(asn_variable* variable, asn* value) {
    variable->value_variable = variable->unit_variable = nullptr;  // Not yet computed here.
    if (variable->assigned) return;
    if (variable->holds == Part::kUnited) variable->holds = PartOf(value);
    bool stable = !variable->recursive;
    Statement definition{variable, value};
    ForEachOperand(definition, [&](asn* operand) {
      if (const asn_variable* read = as<asn_variable>(operand)) stable = stable && !read->assigned;
    });
    variable->bound_value = stable ? value : nullptr;
  }

  bool Expand(asn_variable* target, asn_apply& call) {
    const bool decides = call.calls(asn_op_branch_if) || call.calls(asn_op_branch_if_not);
    if (decides && !decide_branches_) return false;
    asn* tree = expand_call(call);
    if (tree == nullptr) return false;
    Code steps;
    asn* value = Normalizer(lambda_, steps, call.site).normalize(tree);
    steps.push_back({target, value});
    for (Statement step : steps) optimize(step);
    return true;
  }

  bool Inline(asn_variable* target, const asn_apply& call) {
    asn_lambda* callee = BoundLambda(call.head);
    if (callee == nullptr) return false;
    const int size = callee->size;
    const bool single_use = as<asn_variable>(call.head)->use_count <= 1;
    if (size > budget_ || (size > kSmallLambda && !single_use)) return false;
    if (!MayInline(*callee, call)) return false;
    // The copy leaves no call to check when it runs, so a wrong count is the compilation's
    // error. So it is in code that cannot run, which goes without being copied.
    const int count = static_cast<int>(call.args.size());
    if (!callee->accepts(count)) {
      const bool too_few = count < callee->fixed_parameters();
      ThrowCompileError(too_few ? "too few arguments" : "too many arguments", call.site.location);
    }
    if (!reachable_) return false;
    budget_ -= size;

    Code steps;
    asn* value = SubstituteCall(*callee, call, lambda_, steps);
    steps.push_back({target, value});
    inlining_.push_back(callee);
    for (Statement step : steps) optimize(step);
    inlining_.pop_back();
    return true;
  }

  bool MayInline(const asn_lambda& callee, const asn_apply& call) const {
    if (call.symbolic) return false;
    if (call.vectorize && !(callee.flags & kLambdaIgnoresVectorize)) return false;
    if (inlining_.size() >= kMaxInlineDepth || std::ranges::count(inlining_, &callee) > 0) {
      return false;
    }
    if (MayYieldNothing(callee)) return false;
    // Closures made by different calls must not come to share their variables.
    return open_loops_.empty() || std::ranges::none_of(callee.code, [](Statement statement) {
             return statement.value->kind == NodeKind::kLambda;
           });
  }

  asn_lambda* lambda_;
  int& budget_;
  const bool decide_branches_;
  bool reachable_ = true;  // No jump leads to the statements since the last exit.
  Code out_;
  // The copies made in each loop. A loop that has lost its jump stays open, which does no harm.
  std::vector<std::vector<asn_variable*>> open_loops_;
  std::vector<const asn_lambda*> inlining_;
};

}  // namespace

void PropagateAndInline(asn_lambda* root, int& inline_budget, bool decide_branches) {
  Propagator(root, inline_budget, decide_branches).Run();
}

}  // namespace rekon
