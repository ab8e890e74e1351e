#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/dominators.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/scratch.h"
#include "compiler/tree/statements.h"
#include "platform/values/units.h"

namespace rekon {
namespace {

// The constant that the units among the arguments have been found to equal once `value` has run.
asn* MeasureOf(asn* value) {
  if (MatchApplyOf(asn_op_Dimless1, value)) return DimensionlessLiteral();
  const asn_apply* check = MatchApplyOf(asn_op_EqDims, value);
  const sUnit* first = check && !check->args.empty() ? LiteralOf<sUnit>(check->args[0]) : nullptr;
  return first != nullptr && !unit_is_of_zero(first) ? check->args[0] : nullptr;
}

// Finds whether some statement reads a unit after a check has found what it is, which the pass
// needs in order to do anything. It is shown the statements in the pass's own order, and follows
// the pass with a mark in place of its findings.
class CheckedUnitScan {
 public:
  // True once a statement reads a unit that a check has found.
  bool reads_checked_unit(Statement statement) {
    bool reads = false;
    ForEachOperand(statement, [&](asn* operand) {
      const asn_variable* variable = as<asn_variable>(operand);
      reads = reads || (variable != nullptr && variable->mark == checked_);
    });
    if (reads) return true;
    asn_variable* target = statement.target;
    if (target != nullptr && !target->assigned && MatchApplyOf(asn_op_unit_of, statement.value)) {
      target->mark = unpacked_;
    } else if (MeasureOf(statement.value) != nullptr) {
      ForEachUse(statement, [&](asn_variable* variable) {
        if (variable->mark == unpacked_) variable->mark = checked_;
      });
    }
    return false;
  }

 private:
  std::uint64_t unpacked_ = NewMark();
  std::uint64_t checked_ = NewMark();
};

}  // namespace

bool MayPropagateCheckedUnits(std::span<const Statement> block) {
  CheckedUnitScan scan;
  return std::ranges::any_of(block, [&](Statement s) { return scan.reads_checked_unit(s); });
}

void PropagateCheckedUnits(flow_graph& graph) {
  CheckedUnitScan scan;
  const auto reads = [&](Statement statement) { return scan.reads_checked_unit(statement); };
  const auto block_reads = [&](const basic_block& block) {
    return std::ranges::any_of(block.statements, reads);
  };
  if (std::ranges::none_of(graph.blocks, block_reads)) return;
  // The unit of zero passes every check, so only units that were unpacked from a value are
  // followed.
  struct Finding {
    bool unpacked = false;
    asn* unit = nullptr;
    int block = kNoBlock;
  };
  ScratchVector<Finding> findings(graph.NumberVariables());
  // Made when a check has first found something.
  std::optional<Dominators> dominators;

  for (int block = 0; block < graph.size(); ++block) {
    for (Statement& statement : graph.blocks[block].statements) {
      ForEachOperand(statement, [&](asn*& operand) {
        const asn_variable* variable = as<asn_variable>(operand);
        if (variable == nullptr) return;
        const Finding& finding = findings[variable->number];
        if (finding.unit == nullptr) return;
        if (!dominators) dominators.emplace(graph);
        if (!dominators->dominates(finding.block, block)) return;
        operand = finding.unit;
        MarkChanged();
      });

      const asn_variable* target = statement.target;
      if (target != nullptr && !target->assigned && MatchApplyOf(asn_op_unit_of, statement.value)) {
        findings[target->number].unpacked = true;
      } else if (asn* unit = MeasureOf(statement.value)) {
        ForEachUse(statement, [&](const asn_variable* checked) {
          if (findings[checked->number].unpacked) findings[checked->number] = {true, unit, block};
        });
      }
    }
  }
}

}  // namespace rekon
