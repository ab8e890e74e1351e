// Loop-invariant code motion.
//
// What cannot fail may be moved from anywhere in the loop. What can fail is moved only from the
// start of the header, which is certain to run, and never past an effect. It may still pass a
// computation that differs from turn to turn and could fail first. Then the preheader rehearses
// that one with the values of the first turn, so that the error that arises is the same as before.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/statements.h"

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
      for (Statement statement : graph_.blocks[block].statements) {
        if (try_hoist(statement)) continue;
        staying.push_back(statement);
        Pass(statement);
      }
      graph_.blocks[block].statements = std::move(staying);
      at_start_ = false;
    }
  }

 private:
  struct Usage {
    int definitions = 0;
    asn* value = nullptr;               // Of the last definition.
    bool read = false;                  // By a statement at the start that stays.
    asn_variable* rehearsed = nullptr;  // Its value of the first turn, in the preheader.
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
    if (MayFail(statement) && passed_may_fail_) Rehearse();
    preheader_.push_back(statement);
    if (statement.target != nullptr) variables_[statement.target].definitions = 0;
    MarkChanged();
    return true;
  }

  // Goes past a statement that stays in the loop.
  void Pass(Statement statement) {
    at_start_ = at_start_ && is_repeatable(statement) && ++passed_count_ <= kMaxRehearsed &&
                (statement.target == nullptr || !IsExposed(statement.target));
    if (!at_start_) return;
    ForEachUse(statement, [&](const asn_variable* operand) { variables_[operand].read = true; });
    passed_.push_back(statement);
    passed_may_fail_ = passed_may_fail_ || MayFail(statement);
  }

  void Rehearse() {
    for (Statement statement : passed_) {
      if (const asn_apply* call = as<asn_apply>(statement.value)) {
        auto* copy = new asn_apply(*call);
        copy->site.guarded = true;  // Its error is all that it is there for.
        statement.value = copy;
      }
      ForEachOperand(statement, [&](asn*& operand) {
        const asn_variable* variable = as<asn_variable>(operand);
        if (variable && variables_[variable].rehearsed) operand = variables_[variable].rehearsed;
      });
      if (statement.target != nullptr) {
        asn_variable* first_turn = MakeVariable(statement.target->holds);
        first_turn->owner = graph_.lambda();
        statement.target = variables_[statement.target].rehearsed = first_turn;
      }
      preheader_.push_back(statement);
    }
    passed_.clear();
    passed_may_fail_ = false;
  }

  flow_graph& graph_;
  const int header_;
  const int latch_;
  Code& preheader_;
  std::unordered_map<const asn_variable*, Usage> variables_;

  bool at_start_ = true;  // Every turn gets here, unless by an error, and has had no effect so far.
  Code passed_;           // Not yet rehearsed.
  int passed_count_ = 0;
  bool passed_may_fail_ = false;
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
