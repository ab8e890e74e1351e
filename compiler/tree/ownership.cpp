// The invariant: an array in a writable variable is marked as shared, or nothing else can reach it.
#include "compiler/tree/ownership.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "compiler/tree/flow/liveness.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/statements.h"
#include "platform/values/cells.h"
#include "support/suffixes.h"

namespace rekon {
namespace {

using Variables = std::unordered_set<const asn_variable*>;

Statement Share(asn* variable) { return {nullptr, MakeApply(&asn_op_share, {variable})}; }

// The operand that the statement takes over as its own value, or null.
asn* Adopted(Statement statement) {
  const asn_apply* call = as<asn_apply>(statement.value);
  if (call == nullptr) return statement.value;
  return call->has(kCallStores) && call->args.size() > 1 ? call->args[1] : nullptr;
}

// Whether the statement may leave behind a way to reach the array in `operand`.
bool Retains(Statement statement, const asn* operand) {
  if (Adopted(statement) == operand) return true;
  const asn_apply* call = as<asn_apply>(statement.value);
  asn_function* function = as<asn_function>(call->head);
  if (function == nullptr || call->vectorize || call->symbolic) return true;
  if (function == &asn_op_value_of || function == &asn_op_uv) return true;
  if (function->opcode != 0) return function == &asn_op_iterator || function == &asn_op_return;
  const sFunction* record = FunctionValue(*function);
  return record == nullptr || !(record->data._flags & kFunctionBorrows);
}

// The variables whose value may get to a store.
Variables FindWritable(asn_lambda* root) {
  std::vector<const asn_variable*> found;
  ForEachLambda(root, [&](asn_lambda* lambda) {
    for (Statement statement : lambda->code) {
      if (Has(statement, kCallStores)) found.push_back(as<asn_variable>(Adopted(statement)));
    }
  });
  if (found.empty()) return {};

  std::unordered_multimap<const asn_variable*, const asn_variable*> copied_from;
  ForEachLambda(root, [&](asn_lambda* lambda) {
    for (auto [target, value] : lambda->code) copied_from.emplace(target, as<asn_variable>(value));
  });
  Variables writable;
  while (!found.empty()) {
    const asn_variable* variable = found.back();
    found.pop_back();
    if (!writable.insert(variable).second || variable == nullptr) continue;
    const auto [first, last] = copied_from.equal_range(variable);
    std::for_each(first, last, [&](const auto& copy) { found.push_back(copy.second); });
  }
  return writable;
}

// The loop of an element-wise definition lends its body each array twice: as `a`, to be stored
// into, and as `a-rhs-`, to be read. The body has the array to itself when it unpacks `a` once, on
// entry, and only looks at `a-rhs-`, and that before the store.
class LentArrays {
 public:
  explicit LentArrays(const flow_graph& graph) {
    FindLoans(*graph.lambda());
    if (loans_.empty()) return;
    for (const basic_block& block : graph.blocks) {
      for (Statement statement : block.statements) Follow(statement, &block == &graph.blocks[0]);
    }
    for (const Loan& loan : loans_) {
      if (!loan.spoilt) owned_.insert(loan.unpacking);
    }
  }

  // Whether `value` unpacks a lent array that the body may have to itself.
  bool is_owned(const asn* value) const { return owned_.contains(value); }

 private:
  struct Loan {
    const asn* unpacking = nullptr;
    bool written = false;
    bool spoilt = false;
  };
  enum Role { kParameter, kWriter, kReader };
  struct Name {
    Loan* loan;
    Role role;
  };

  void FindLoans(const asn_lambda& lambda) {
    std::unordered_map<std::string_view, const asn_variable*> by_name;
    for (const asn_variable* parameter : lambda.parameters) {
      if (parameter->source != nullptr) by_name.emplace(parameter->source->name(), parameter);
    }
    for (const auto& [name, array] : by_name) {
      const auto twin = by_name.find(std::string(name).append(rhs_suffix));
      if (twin == by_name.end() || array->captured || twin->second->captured) continue;
      Loan* loan = &loans_.emplace_back();
      names_.insert({{array, {loan, kParameter}}, {twin->second, {loan, kReader}}});
    }
  }

  void Follow(Statement statement, bool on_entry) {
    const bool unpacks = MatchApplyOf(asn_op_value_of, statement.value) != nullptr;
    Loan* written = nullptr;
    ForEachOperand(statement, [&](const asn* operand) {
      const auto found = names_.find(operand);
      if (found == names_.end()) return;
      const auto [loan, role] = found->second;
      if (role == kReader && loan->written) loan->spoilt = true;
      if (!Retains(statement, operand)) return;

      if (role == kWriter) {
        if (Has(statement, kCallStores)) written = loan;
      } else if (!unpacks || statement.target == nullptr || statement.target->captured) {
        loan->spoilt = true;
      } else if (role == kParameter) {
        loan->spoilt |= !on_entry || std::exchange(loan->unpacking, statement.value) != nullptr;
      }
      if (statement.target != nullptr && (unpacks || statement.value == operand)) {
        names_.insert({statement.target, {loan, role == kReader ? kReader : kWriter}});
      }
    });
    if (written != nullptr) written->written = true;
  }

  std::deque<Loan> loans_;
  std::unordered_map<const asn*, Name> names_;  // The variables that hold a lent array.
  std::unordered_set<const asn*> owned_;
};

void MarkInLambda(asn_lambda* lambda, const Variables& writable) {
  flow_graph graph(lambda);
  const LentArrays lent(graph);
  // Every statement runs now, including those that the passes would have dropped.
  Liveness liveness(graph, Readers::kAll);
  for (int block = 0; block < graph.size(); ++block) {
    Code reversed;
    liveness.WalkBackwards(block, [&](int i) {
      Statement statement = graph.blocks[block].statements[i];
      asn* adopted = Adopted(statement);
      if (sMatrix* constant = LiteralOf<sMatrix>(adopted)) matrix_add_share(constant);

      // An array from elsewhere. One that a loop gets out of a cell was marked when it was put
      // there.
      if (statement.target != nullptr && writable.contains(statement.target) && !adopted &&
          !Has(statement, kCallEndsBlock) && !lent.is_owned(statement.value)) {
        reversed.push_back(Share(statement.target));
      }
      reversed.push_back(statement);
      // An array that goes elsewhere while it also stays here.
      ForEachOperand(statement, [&](asn* operand) {
        const asn_variable* variable = as<asn_variable>(operand);
        if (variable == nullptr || !writable.contains(variable)) return;
        const bool in_place = operand == adopted && variable == statement.target;
        if (!in_place && Retains(statement, operand) && liveness.is_live(variable)) {
          reversed.push_back(Share(operand));
        }
      });
    });
    graph.blocks[block].statements.assign(reversed.rbegin(), reversed.rend());
  }
  graph.generate();
}

}  // namespace

bool MarkSharedArrays(asn_lambda* root) {
  const Variables writable = FindWritable(root);
  if (writable.empty()) return false;
  ForEachLambda(root, [&](asn_lambda* lambda) { MarkInLambda(lambda, writable); });
  return true;
}

}  // namespace rekon
