// The values of a basic block as a directed acyclic graph: one node for each distinct value.
//
// The statements are rewritten where they stand while the graph is built. Nothing is moved, so
// effects, errors, and the reads that they could affect all keep their order.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"

namespace rekon {
namespace {

struct dag_node {
  std::size_t hash;
  asn* constant = nullptr;
  asn_apply* computation = nullptr;  // Of a repeatable computation,
  std::size_t first_operand = 0;     // whose head and arguments are listed from here.
  asn_variable* holder = nullptr;    // The variable to read it from, unless that has moved on.
  dag_node* next_in_bucket = nullptr;
};

std::size_t HashLeaf(asn* constant) {
  // SameAtom compares numbers bit for bit, so their bits make a hash that equal numbers share, and
  // one that is quicker to find than the library's hash of a double.
  if (const sComplex* number = LiteralOf<sComplex>(constant)) {
    return std::bit_cast<std::uint64_t>(number->data.rp);
  }
  // SameAtom tells functions apart by the address of their name.
  if (const asn_function* function = as<asn_function>(constant)) {
    return std::hash<const void*>()(function->external_name);
  }
  const asn_anyval* literal = as<asn_anyval>(constant);
  if (literal == nullptr) return std::hash<asn*>()(constant);
  return is<sUnit>(literal->value) ? 0 : std::hash<sAnyval*>()(literal->value);
}

class block_dag {
 public:
  explicit block_dag(int variable_count) : contents_(variable_count) {}

  void BuildBlockDag(Code& statements) {
    // A statement makes a node for each operand at most, one for its value and one for its
    // target. With room for all of them, the nodes stay where they are.
    std::size_t most_operands = 0;
    for (Statement statement : statements) {
      const asn_apply* call = as<asn_apply>(statement.value);
      most_operands += call != nullptr ? 1 + call->args.size() : 1;
    }
    nodes_.clear();
    nodes_.reserve(most_operands + 2 * statements.size());
    operands_.clear();
    operands_.reserve(most_operands);
    buckets_.assign(std::bit_ceil(2 * statements.size() + 1) + 1, nullptr);
    block_start_ = last_call_ = ++clock_;
    std::size_t kept = 0;
    for (Statement statement : statements) {
      if (Enter(statement)) statements[kept++] = statement;
    }
    if (kept < statements.size()) MarkChanged();
    statements.resize(kept);
  }

 private:
  // What a variable holds, and since when.
  struct Content {
    dag_node* node = nullptr;
    int since = 0;
  };

  // False when the statement has become pointless.
  bool Enter(Statement& statement) {
    const std::size_t first = operands_.size();
    ForEachOperand(statement, [&](asn*& operand) {
      operands_.push_back(atom_value(operand));
      Replace(operand, operands_.back());
    });

    dag_node* node = nullptr;
    if (asn_apply* call = as<asn_apply>(statement.value); call && call->has(kCallRepeatable)) {
      node = compute_node(call, first);
      if (node->computation != call) {
        if (statement.target == nullptr) return false;
        Replace(statement.value, node);
      }
    } else if (statement.value->is_atom()) {
      node = operands_.back();
    }
    if (Has(statement, kCallCallsBack)) last_call_ = ++clock_;

    if (statement.target == nullptr) return true;
    if (node != nullptr && Holds(statement.target) == node) return false;
    assign(statement.target, node != nullptr ? node : NewNode());
    return true;
  }

  dag_node* Holds(const asn_variable* variable) const {
    const auto [node, since] = contents_[variable->number];
    return since >= (variable->is_volatile() ? last_call_ : block_start_) ? node : nullptr;
  }

  void assign(asn_variable* variable, dag_node* node) {
    contents_[variable->number] = {node, clock_};
    if (node->holder == nullptr || Holds(node->holder) != node) node->holder = variable;
  }

  // Puts the best atom for `node` in the place of `value`, if there is one.
  void Replace(asn*& value, const dag_node* node) const {
    asn* best = node->constant;
    if (best == nullptr && node->holder != nullptr && Holds(node->holder) == node) {
      best = node->holder;
    }
    if (best == nullptr || best == value || SameAtom(best, value)) return;
    value = best;
    MarkChanged();
  }

  dag_node* NewNode() { return &nodes_.emplace_back(nodes_.size()); }

  dag_node* atom_value(asn* atom) {
    asn_variable* variable = as<asn_variable>(atom);
    if (variable == nullptr) return &nodes_.emplace_back(HashLeaf(atom), atom);
    dag_node* node = Holds(variable);
    if (node == nullptr) node = NewNode();
    // What has just been assigned is held: nothing is newer than the clock.
    assign(variable, node);
    return node;
  }

  // The node of a repeatable application whose operands are listed from `first` to the end.
  dag_node* compute_node(asn_apply* call, std::size_t first) {
    if (dag_node* part = UnpackedPart(*call)) return part;

    std::size_t hash = 0;
    for (std::size_t i = first; i < operands_.size(); ++i)
      hash = hash * 1000003 + operands_[i]->hash;
    dag_node*& bucket = buckets_[hash % buckets_.size()];
    for (dag_node* node = bucket; node != nullptr; node = node->next_in_bucket) {
      if (node->hash != hash || !matches_compute(*node, *call, first)) continue;
      node->computation->site.guarded |= call->site.guarded;
      return node;
    }
    return bucket = &nodes_.emplace_back(hash, nullptr, call, first, nullptr, bucket);
  }

  bool matches_compute(const dag_node& node, const asn_apply& call, std::size_t first) const {
    const asn_apply& other = *node.computation;
    // Element by element, or symbolic, the same operands make another value.
    if (other.args.size() != call.args.size() || other.vectorize != call.vectorize ||
        other.symbolic != call.symbolic) {
      return false;
    }
    return std::equal(operands_.begin() + first, operands_.end(),
                      operands_.begin() + node.first_operand, [](dag_node* a, dag_node* b) {
                        return a == b ||
                               (a->constant && b->constant && SameAtom(a->constant, b->constant));
                      });
  }

  // The node of a part that this block has itself packed into the argument of `call`, or null.
  dag_node* UnpackedPart(const asn_apply& call) const {
    const bool wants_value = call.calls(asn_op_value_of);
    if (call.args.size() != 1 || !(wants_value || call.calls(asn_op_unit_of))) return nullptr;
    const dag_node* whole = operands_.back();
    const asn_apply* packing = MatchApplyOf(asn_op_uv, whole->computation);
    if (packing == nullptr || packing->args.size() != 2) return nullptr;
    return operands_[whole->first_operand + (wants_value ? 2 : 1)];
  }

  ScratchVector<dag_node> nodes_;
  ScratchVector<dag_node*> operands_;
  ScratchVector<dag_node*> buckets_;
  ScratchVector<Content> contents_;  // By variable.

  // Nothing is known of a variable from before the block, nor of a volatile one from before a call.
  int clock_ = 0;
  int block_start_ = 0;
  int last_call_ = 0;
};

// Whether the DAG of a block may change anything in it. It can only where two atoms come to stand
// for one value: a copy or a constant assigned, two computations of the same function, or a part
// of a quantity that the block itself packs. Without any of these every operand is already the
// best atom for its value, and no computation is met twice. A block of more repeatable calls than
// this is simply taken to have them.
constexpr std::size_t kMostScannedCalls = 32;

}  // namespace

bool MayShareComputations(std::span<const Statement> statements) {
  std::array<const char*, kMostScannedCalls> functions;
  std::size_t count = 0;
  for (Statement statement : statements) {
    if (statement.target != nullptr && statement.value->is_atom()) return true;
    const asn_apply* call = as<asn_apply>(statement.value);
    if (call == nullptr || !call->has(kCallRepeatable)) continue;
    // A repeatable call is one of a function, and SameAtom tells functions apart by their names.
    const char* name = as<asn_function>(call->head)->external_name;
    if (call->calls(asn_op_uv) || count == functions.size() ||
        std::ranges::find(functions.begin(), functions.begin() + count, name) !=
            functions.begin() + count) {
      return true;
    }
    functions[count++] = name;
  }
  return false;
}

void ShareComputations(flow_graph& graph) {
  const auto may_share = [](const basic_block& block) {
    return MayShareComputations(block.statements);
  };
  if (std::ranges::none_of(graph.blocks, may_share)) return;
  block_dag dag(graph.NumberVariables());
  for (basic_block& block : graph.blocks) dag.BuildBlockDag(block.statements);
}

}  // namespace rekon
