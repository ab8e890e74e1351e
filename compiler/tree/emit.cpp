#include "compiler/tree/emit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

#include "compiler/tree/compilation.h"
#include "compiler/tree/flow/jumps.h"
#include "compiler/tree/flow/passes.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/ownership.h"
#include "compiler/tree/slots.h"
#include "compiler/tree/statements.h"
#include "platform/values/chains.h"
#include "runtime/emitter.h"

namespace rekon {
namespace {

// Emits one lambda. `outer` is the emitter of the lambda around it.
class Emitter {
 public:
  // With `tidy`, the code of every lambda is as TidyJumps left it when it answered true.
  Emitter(asn_lambda* lambda, const Emitter* outer, bool tidy)
      : lambda_(lambda), outer_(outer), tidy_(tidy) {}

  sLambda* emit() {
    check_machine_stack();
    const int size = AssignSlots(lambda_, tidy_);
    ChainBuilder parameters(gc_), captured(gc_);
    for (asn_variable* parameter : lambda_->parameters) parameters.append(Identifier(parameter));
    // The run time makes a closure only of a lambda that lists something here.
    for (asn_variable* variable : lambda_->free_variables)
      captured.append(outer_->Identifier(variable));

    const sLambda* source = lambda_->source;
    return aLambda::mk(gc_, parameters.cells(), EmitBody(),
                       source != nullptr ? source->_uncompiled_body : nullptr,
                       source != nullptr ? source->_compilation_environment : nullptr, size, 0,
                       lambda_->flags, captured.cells());
  }

 private:
  sAnyvalVec* EmitBody() {
    // The numbers of the labels are in the arena, as assembling the code puts the positions that
    // they come to hold in their place.
    const auto is_label = [](Statement statement) { return as<asn_label>(statement.value); };
    // Tidy code is known to be without labels.
    const std::size_t label_count = tidy_ ? 0 : std::ranges::count_if(lambda_->code, is_label);
    if (label_count > 0) {
      labels_ = {static_cast<sComplex*>(ArenaAlloc(label_count * sizeof(sComplex))), label_count};
      int labels = 0;
      for (Statement statement : lambda_->code) {
        if (asn_label* label = as<asn_label>(statement.value)) {
          SetComplex(&labels_[labels], 0, 0);
          label->number = labels++;
        }
      }
    }

    // In the arena, which the collector scans, until the code vector takes them over.
    ArenaVector<sAnyval*> instructions;
    instructions.reserve(lambda_->code.size() + 1);
    const auto add = [&](Statement statement) { instructions.push_back(EmitStatement(statement)); };
    asn* origin = current_compilation->origin;
    const auto indexes = [](Statement statement) { return Has(statement, kCallIndexes); };
    if (origin != nullptr && std::ranges::any_of(lambda_->code, indexes)) {
      add({nullptr, MakeApply(&asn_op_set_origin, {origin})});
    }
    for (Statement statement : lambda_->code) {
      const asn_label* label = as<asn_label>(statement.value);
      if (label != nullptr) {
        SetLabelNumber(&labels_[label->number], static_cast<int>(instructions.size()));
      } else {
        add(statement);
      }
    }
    if (label_count > 0) KeepLabelNumbers(instructions);
    return AssembleCodeVector(gc_, instructions);
  }

  // Assembling the code puts its position in the place of the label number that a jump leads to.
  // A label number anywhere else stays, and so must outlive the arena.
  void KeepLabelNumbers(std::span<sAnyval* const> instructions) const {
    const auto kept = [&](sAnyval* word) -> sAnyval* {
      const auto address = reinterpret_cast<std::uintptr_t>(word);
      const auto first = reinterpret_cast<std::uintptr_t>(labels_.data());
      if (address < first || address >= first + labels_.size_bytes()) return word;
      return make_number(gc_, static_cast<sComplex*>(word)->data);
    };
    for (sAnyval* element : instructions) {
      sOpCode& instruction = *static_cast<sOpCode*>(element);
      const bool jumps =
          TraitsOf(OpcodeOf(instruction)).jumps && is<sComplex>(instruction.Params[0].value());
      for (Operand& operand : std::span(instruction.Params).subspan(jumps)) {
        if (operand.value() != nullptr) operand = kept(operand.value());
      }
      if (sList* list = as<sList>(instruction.Params[0].value())) {
        for (sCons* cell = list->_list; cell != nullptr; cell = cell->_tl) {
          if (Operand(cell->_hd).value() != nullptr) cell->_hd = kept(cell->_hd);
        }
      }
    }
  }

  sAnyval* EmitStatement(Statement statement) {
    const Operand destination = statement.target ? EmitAtom(statement.target) : Operand();
    if (asn_apply* call = as<asn_apply>(statement.value)) return EmitCall(*call, destination);
    if (asn_lambda* inner = as<asn_lambda>(statement.value)) {
      return EmitValueRef(gc_, Emitter(inner, this, tidy_).emit(), destination, 0);
    }
    const Opcode opcode = as<asn_variable>(statement.value) ? Opcode::kLoad : Opcode::kQuote;
    asn* operand = statement.value;
    sCons* operands = OperandChain({&operand, 1});
    return KeepOperands(EmitOpcode(gc_, opcode, operands, destination, 0), operands);
  }

  // The chain of the operands' words, in the arena: an instruction takes most operands out of
  // their chain, and only a list of them keeps it (see KeepOperands).
  sCons* OperandChain(std::span<asn* const> atoms) const {
    if (atoms.empty()) return nullptr;
    auto* cells = static_cast<sCons*>(ArenaAlloc(atoms.size() * sizeof(sCons)));
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      cells[i] = {EmitAtom(atoms[i]).word(), i + 1 < atoms.size() ? &cells[i + 1] : nullptr};
    }
    return cells;
  }

  // An instruction that lists its operands keeps their chain, which must then outlive the arena.
  sAnyval* KeepOperands(sAnyval* instruction, sCons* operands) const {
    if (operands == nullptr || is<sError>(instruction)) return instruction;
    sList* list = as<sList>(static_cast<sOpCode*>(instruction)->Params[0].value());
    if (list != nullptr && list->_list == operands) {
      list->_list = ChainBuilder(gc_).append_all(operands).cells();
    }
    return instruction;
  }

  sAnyval* EmitCall(const asn_apply& call, Operand destination) {
    sCons* arguments = OperandChain(call.args);

    const asn_function* function = as<asn_function>(call.head);
    sAnyval* head;
    if (function != nullptr && function->opcode != 0 && !call.symbolic && !call.vectorize) {
      head = OpcodeValue(Opcode{function->opcode});
    } else {
      asn_variable* variable = as<asn_variable>(call.head);
      head = variable != nullptr ? Identifier(variable) : EmitAtom(call.head).word();
    }
    const bool unit_call = function != nullptr && function->signature.result == Part::kUnit;
    sAnyval* instruction =
        KeepOperands(EmitApply(gc_, head, arguments, destination, call.site.location,
                               call.vectorize, call.symbolic, unit_call),
                     arguments);
    if (!is<sError>(instruction)) return instruction;
    return EmitValueRef(gc_, instruction, Operand(), call.site.location);
  }

  Operand EmitAtom(asn* atom) const {
    if (asn_variable* variable = as<asn_variable>(atom)) {
      return variable->owner == lambda_ ? Operand(variable->slot) : Identifier(variable);
    }
    if (const asn_label* label = as<asn_label>(atom)) return &labels_[label->number];
    if (const asn_anyval* literal = as<asn_anyval>(atom)) return literal->value;
    sFunction* function = FunctionValue(*as<asn_function>(atom));
    if (function == nullptr) throw "up";
    return function;
  }

  sLocalDef LookupVariableAddress(const asn_variable* variable) const {
    int levels = 0;
    for (const Emitter* frame = this; frame->lambda_ != variable->owner; frame = frame->outer_) {
      if (frame->outer_ == nullptr) throw "internal error";
      if (++levels > SHRT_MAX) throw "stack overflow";
    }
    return {static_cast<std::int16_t>(variable->slot), static_cast<std::int16_t>(levels)};
  }

  sIdentifier* Identifier(const asn_variable* variable) const {
    static sString temporary_name{{}, {"$T", 2}};
    const sIdentifier* source = variable->source;
    return aIdentifier::mk(gc_, source != nullptr ? source->_name : &temporary_name,
                           LookupVariableAddress(variable), source != nullptr ? source->_error : 0);
  }

  asn_lambda* lambda_;
  const Emitter* outer_;
  bool tidy_;
  IovAllocator* gc_ = current_compilation->gc;
  std::span<sComplex> labels_;
};

}  // namespace

sLambda* EmitTree(asn_lambda* root, bool use_flow_graph) {
  // Whether every lambda is tidy, and without labels, as emitting it needs it to be tidy.
  bool tidy = use_flow_graph;
  // Whether some statement may store into an array, which is what the marking of shared arrays
  // starts from. Tidying the jumps only drops statements, or copies a return, so code that the
  // walk below has seen without a store keeps none, and the marking would find nothing to do.
  bool may_store = !use_flow_graph;
  if (use_flow_graph) {
    ForEachLambda(root, [&](asn_lambda* lambda) {
      // Without a copy or a loop, which tidying the jumps does not make, neither pass has anything
      // to do, and the graph would give back the code that it was made of.
      bool plain = true;
      for (Statement s : lambda->code) {
        if (IsCopy(s) || IsLoopHead(s)) {
          plain = false;
          break;
        }
        may_store = may_store || Has(s, kCallStores);
      }
      if (plain) {
        const bool without_labels = TidyJumps(lambda);
        tidy = tidy && without_labels;
        return;
      }
      tidy = false;  // The graph may leave a jump to the label that follows it.
      may_store = true;
      flow_graph graph(lambda);
      CoalesceCopies(graph);
      SinkLoopResults(graph);
      graph.generate();
    });
  }
  if (may_store && MarkSharedArrays(root)) tidy = false;
  return Emitter(root, nullptr, tidy).emit();
}

}  // namespace rekon
