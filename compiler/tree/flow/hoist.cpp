// Loop-invariant code motion.
//
// What cannot fail may be moved from anywhere in the loop. What can fail is moved only from the
// start of the header, which is certain to run. It may still pass a computation that differs from
// turn to turn and could fail first. Then the preheader rehearses that one with the values of the
// first turn, so that the error that arises is the same as before.
//
// An effect cannot be rehearsed, as it would then happen twice. What moves past one runs under a
// trap in the preheader instead. Should it fail there, the first turn is replayed up to it, effects
// and all, and it fails again in its place.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/statements.h"
#include "platform/values/constructors.h"

namespace rekon {
namespace {

// Beyond this many statements a rehearsal costs a short loop more than it saves.
constexpr int kMaxRehearsed = 24;
// A loop with more levels than this inside it is left alone: each level looks through all of them.
constexpr int kMaxLevels = 8;

// Whether running the statement a second time is harmless.
bool is_repeatable(Statement statement) {
  return statement.value->is_atom() ||
         (Has(statement, kCallRepeatable) && !Has(statement, kCallStores));
}

class natural_loop {
 public:
  natural_loop(flow_graph& graph, int header, int latch)
      : graph_(graph),
        header_(header),
        latch_(latch),
        preheader_(graph.blocks[header - 1].statements) {
    for (int block = header; block <= latch; ++block) {
      for (auto [target, value] : graph.blocks[block].statements) {
        if (target == nullptr) continue;
        ++variables_[target].definitions;
        variables_[target].value = value;
      }
    }
  }

  void hoist_invariants() {
    for (int block = header_; block <= latch_; ++block) {
      // Nothing leaves a guarded region.
      if (graph_.blocks[block].handler != graph_.blocks[header_].handler) continue;
      Code staying;
      bool ended = false;  // What follows the end of the block was put there by an inner loop.
      for (Statement statement : graph_.blocks[block].statements) {
        if (!ended && try_hoist(statement)) continue;
        staying.push_back(statement);
        if (!ended) Pass(statement);
        ended = ended || Has(statement, kCallEndsBlock);
      }
      graph_.blocks[block].statements = std::move(staying);
      at_start_ = false;
    }
    if (!trapped_.empty()) Guard();
  }

 private:
  using Renaming = std::unordered_map<const asn*, asn_variable*>;

  struct Usage {
    int definitions = 0;
    asn* value = nullptr;  // Of the last definition.
    bool read = false;     // By a statement at the start that stays.
  };

  bool is_loop_invariant(const asn_variable* variable) {
    return !variable->is_volatile() && variables_[variable].definitions == 0;
  }

  // In `t := f(x); x := t` with an idempotent f, t is the same in every turn though x is not.
  bool FeedsBack(Statement statement, const asn_variable* operand) {
    const Usage& usage = variables_[operand];
    return Has(statement, kCallIdempotent) && !operand->captured && usage.definitions == 1 &&
           usage.value == statement.target && !statement.target->assigned;
  }

  // Whether a closure or a handler could notice when the variable is assigned.
  bool IsExposed(const asn_variable* variable) const {
    return variable->captured || (variable->assigned && graph_.blocks[header_].handler != kNoBlock);
  }

  bool MayMove(Statement statement) {
    if (!is_repeatable(statement) || (MayFail(statement) && !at_start_)) return false;
    if (const asn_variable* target = statement.target) {
      if (IsExposed(target)) return false;
      const Usage& usage = variables_[target];
      if (target->assigned && (!at_start_ || usage.definitions > 1 || usage.read)) return false;
    }
    bool invariant = true;
    ForEachUse(statement, [&](const asn_variable* operand) {
      invariant = invariant && (is_loop_invariant(operand) || FeedsBack(statement, operand));
    });
    return invariant;
  }

  bool try_hoist(Statement statement) {
    if (!MayMove(statement)) return false;
    const bool fails = MayFail(statement);
    if (at_start_) first_turn_.push_back(statement);
    if (!trapped_.empty() || (fails && past_effect_)) {
      // Whatever moves after it may read what the trap guards, so it goes there too. Under the trap
      // its error is looked for.
      if (auto* call = as<asn_apply>(statement.value)) call->site.guarded = true;
      trapped_.push_back(statement);
      if (fails) replayed_ = first_turn_.size();
    } else {
      if (fails && passed_may_fail_) Rehearse();
      preheader_.push_back(statement);
    }
    if (statement.target != nullptr) variables_[statement.target].definitions = 0;
    MarkChanged();
    return true;
  }

  // Whether running the statement once more, for its error, is harmless: it is repeatable, or it
  // makes an iterator, or takes the first element of one that the start of the header makes.
  bool IsRehearsable(Statement statement) const {
    if (is_repeatable(statement) || MatchApplyOf(asn_op_iterator, statement.value)) return true;
    const asn_apply* first = MatchApplyOf(asn_op_FirstOf, statement.value);
    return first != nullptr && !first->args.empty() && fresh_.contains(first->args[0]);
  }

  // Whether what moves may pass the statement, which has an effect, if a failure replays it.
  bool IsReplayable(Statement statement) const {
    const asn_apply* call = as<asn_apply>(statement.value);
    return call != nullptr && !call->has(kCallEndsBlock) && !call->has(kCallStores) &&
           !call->calls(asn_op_FirstOf);
  }

  // Goes past a statement that stays in the loop.
  void Pass(Statement statement) {
    const bool rehearsable = IsRehearsable(statement);
    at_start_ = at_start_ && (rehearsable || IsReplayable(statement)) &&
                ++passed_count_ <= kMaxRehearsed &&
                (statement.target == nullptr || !IsExposed(statement.target));
    if (!at_start_) return;
    ForEachUse(statement, [&](const asn_variable* operand) { variables_[operand].read = true; });
    if (MatchApplyOf(asn_op_iterator, statement.value) && statement.target != nullptr) {
      fresh_.insert(statement.target);
    }
    past_effect_ = past_effect_ || !rehearsable;
    first_turn_.push_back(statement);
    passed_.push_back(statement);
    passed_may_fail_ = passed_may_fail_ || MayFail(statement);
  }

  void Rehearse() {
    for (Statement statement : passed_) preheader_.push_back(Copy(statement, rehearsed_));
    passed_.clear();
    passed_may_fail_ = false;
  }

  // Puts what moved past an effect under a trap at the end of the preheader. A failure replays the
  // first turn up to the last statement that may fail. What moved is repeatable, so the one that
  // failed fails again in its place, and the replay never gets to its end.
  void Guard() {
    asn_label* replay = MakeLabel();
    asn_label* done = MakeLabel();
    preheader_.push_back({nullptr, MakeApply(&asn_op_set_trap, {replay})});
    preheader_.insert(preheader_.end(), trapped_.begin(), trapped_.end());
    preheader_.push_back({nullptr, MakeApply(&asn_op_clr_trap, {done})});
    preheader_.push_back({nullptr, replay});
    Renaming replayed;
    for (std::size_t i = 0; i < replayed_; ++i) {
      preheader_.push_back(Copy(first_turn_[i], replayed));
    }
    sAnyval* message = aString::mk(current_compilation->gc, "internal error");
    preheader_.push_back({nullptr, MakeApply(&asn_op_error, {MakeLiteral(message)})});
    preheader_.push_back({nullptr, done});
  }

  // A copy of a statement of the first turn, which is there for its error and its effect. It reads
  // what the copies before it have made, and makes a variable of its own.
  Statement Copy(Statement statement, Renaming& renamed) const {
    if (const asn_apply* call = as<asn_apply>(statement.value)) {
      auto* copy = new asn_apply(*call);
      copy->site.guarded = true;
      statement.value = copy;
    }
    ForEachOperand(statement, [&](asn*& operand) {
      if (const auto found = renamed.find(operand); found != renamed.end()) operand = found->second;
    });
    if (statement.target != nullptr) {
      asn_variable* first_turn = MakeVariable(statement.target->holds);
      first_turn->owner = graph_.lambda();
      renamed[statement.target] = first_turn;
      statement.target = first_turn;
    }
    return statement;
  }

  flow_graph& graph_;
  const int header_;
  const int latch_;
  Code& preheader_;
  std::unordered_map<const asn_variable*, Usage> variables_;

  bool at_start_ = true;      // Every turn gets here, unless by an error.
  bool past_effect_ = false;  // And it has had an effect on the way.
  Code first_turn_;           // The statements at the start, in order: those that move and stay.
  Code passed_;               // Not yet rehearsed.
  int passed_count_ = 0;
  bool passed_may_fail_ = false;
  Renaming rehearsed_;                    // The values of the first turn, in the preheader.
  std::unordered_set<const asn*> fresh_;  // The iterators that the start makes.
  Code trapped_;                          // What moved past an effect.
  std::size_t replayed_ = 0;  // How much of the first turn leads to the last of it that may fail.
};

}  // namespace

void HoistInvariants(flow_graph& graph) {
  struct Nest {
    int header;
    int levels;
  };
  std::vector<Nest> done;  // An inner loop ends before the loop around it does.
  for (int latch = 0; latch < graph.size(); ++latch) {
    const int header = graph.blocks[latch].target;
    if (header == kNoBlock || header > latch) continue;
    int inside = 0;
    for (; !done.empty() && done.back().header > header; done.pop_back()) {
      inside = std::max(inside, done.back().levels);
    }
    done.push_back({header, inside + 1});
    if (inside <= kMaxLevels) natural_loop(graph, header, latch).hoist_invariants();
  }
}

}  // namespace rekon
