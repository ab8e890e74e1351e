#include "compiler/tree/propagate.h"

#include <algorithm>
#include <unordered_set>

#include "compiler/tree/compilation.h"
#include "compiler/tree/normalize.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/simplify.h"
#include "compiler/tree/statements.h"
#include "compiler/tree/substitute.h"
#include "compiler/tree/unit_facts.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "platform/values/units.h"
#include "runtime/operands.h"

namespace rekon {
namespace {

// A lambda of more statements than this is inlined only where it has a single use.
constexpr int kSmallLambda = 40;
constexpr std::size_t kMaxInlineDepth = 16;

// The depth to which MayBeUnitOfZero looks into the definitions of units.
constexpr int kMaxUnitDepth = 8;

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

// Whether `unit` may be the unit of zero when the code runs. A unit unpacked from a value never
// is, nor is a power of a unit, nor a product or a fit of units that are not.
bool MayBeUnitOfZero(asn* unit, int depth = 0) {
  if (const sUnit* literal = LiteralOf<sUnit>(unit)) return unit_is_of_zero(literal);
  if (const UnitFact fact = FactOf(unit); fact.known) return fact.may_be_zero;
  const asn_variable* variable = as<asn_variable>(unit);
  asn* definition = variable != nullptr ? variable->bound_value : nullptr;
  if (definition == nullptr || depth == kMaxUnitDepth) return true;
  if (definition->is_atom()) return MayBeUnitOfZero(definition, depth + 1);
  const asn_apply* call = as<asn_apply>(definition);
  if (call == nullptr || call->symbolic) return true;
  if (call->calls(asn_op_unit_of) || call->calls(asn_op_DimsLikePower) ||
      call->calls(asn_op_DimsLikeRoot)) {
    return false;
  }
  if (call->calls(asn_op_EqDims) || call->calls(asn_op_DimsLikeMult) ||
      call->calls(asn_op_DimsLikeDiv)) {
    return std::ranges::any_of(call->args,
                               [&](asn* argument) { return MayBeUnitOfZero(argument, depth + 1); });
  }
  return true;
}

// A zero that nothing folds, so that no one reads it as the bare zero of the source.
asn* OpaqueZero(asn* zero) { return MakeApply(&asn_op_quote, {zero}); }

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
    NotePacking(statement);
    if (!open_loops_.empty() && IsCopy(statement)) {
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
    if (variable->holds == Part::kUnited) {
      variable->holds = PartOf(value);
      if (variable->holds != Part::kUnited) MarkRefined();
    }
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
    ScratchVector<Statement> steps;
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
      ThrowCompileError(ArityMessage(count, callee->fixed_parameters()), call.site.location);
    }
    if (!reachable_) return false;
    budget_ -= size;

    // A lambda that is applied where it stands binds its arguments as lets do. Any other call
    // hands values over, and back.
    const bool passes = !call.in_place;
    ScratchVector<Statement> steps;
    const Site site{call.site.location};
    Normalizer normalizer(lambda_, steps, site);
    asn_apply copied = call;
    for (asn*& argument : copied.args) {
      if (asn* passed = passes ? AsPassed(argument) : argument; passed != argument) {
        argument = normalizer.NormalizeToValue(passed);
      }
    }
    asn* value = SubstituteCall(*callee, copied, lambda_, steps);
    const bool hands_back = passes && target != nullptr;
    if (hands_back && !value->is_atom()) {
      asn_variable* returned = MakeVariable();
      normalizer.Adopt(returned);
      steps.push_back({returned, value});
      value = returned;
    }
    if (!hands_back) steps.push_back({target, value});
    inlining_.push_back(callee);
    for (Statement step : steps) optimize(step);
    inlining_.pop_back();
    if (!hands_back) return true;

    // What the copy gives back is known only now.
    ScratchVector<Statement> handing;
    asn* result = Normalizer(lambda_, handing, site).normalize(AsPassed(value));
    handing.push_back({target, result});
    for (Statement step : handing) optimize(step);
    return true;
  }

  // A call hands over values, and a value never has the unit of zero: a bare zero arrives as a
  // dimensionless zero. So the copy of a call takes its arguments, and gives its result, as this.
  asn* AsPassed(asn* atom) const {
    if (asn* known = BoundValueOf(atom)) atom = known;
    if (IsLiteralNumber(atom, 0)) return OpaqueZero(atom);
    if (PartOf(atom) != Part::kUnited) return atom;
    asn* unit = KnownUnitPart(atom);
    asn* value = KnownValuePart(atom);
    if (unit != nullptr && value != nullptr) {
      if (!MayBeUnitOfZero(unit)) return atom;
    } else if (MayPackZero(atom)) {
      // The parts may have been assigned since; the quantity holds what they were.
      unit = unit_part(atom);
      value = value_part(atom);
    } else {
      return atom;
    }
    if (IsLiteralNumber(value, 0)) value = OpaqueZero(value);
    // The first power of a unit is that unit, except that it is never the unit of zero.
    asn* plain = MakeApply(&asn_op_DimsLikePower, {unit, MakeLiteral(sComplexOne)});
    return MakeUnitedApply(plain, value);
  }

  // A quantity packed from parts that are assigned again has no bound value here, yet the flow
  // passes may read its unit as the part that it packed. So such packings that may hold the unit
  // of zero are noted, and so are copies of them.
  void NotePacking(Statement statement) {
    const asn_variable* target = statement.target;
    if (target == nullptr || target->holds != Part::kUnited) return;
    const asn_apply* packing = MatchApplyOf(asn_op_uv, statement.value);
    const bool copies = MayPackZero(statement.value);
    if (copies || (packing != nullptr && MayBeUnitOfZero(packing->args[0]))) {
      may_pack_zero_.insert(target);
    }
  }

  bool MayPackZero(asn* atom) const {
    return !may_pack_zero_.empty() && may_pack_zero_.contains(as<asn_variable>(atom));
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
  ScratchVector<Statement> out_;
  // The copies made in each loop. A loop that has lost its jump stays open, which does no harm.
  ScratchVector<std::vector<asn_variable*>> open_loops_;
  ScratchVector<const asn_lambda*> inlining_;
  std::unordered_set<const asn_variable*> may_pack_zero_;
};

}  // namespace

void PropagateAndInline(asn_lambda* root, int& inline_budget, bool decide_branches) {
  Propagator(root, inline_budget, decide_branches).Run();
}

}  // namespace rekon
