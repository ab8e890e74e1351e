// What each instruction means.
#include "platform/values/arithmetic.h"
#include "platform/values/names.h"
#include "platform/values/range_count.h"
#include "runtime/element.h"
#include "runtime/execute.h"
#include "runtime/iterators.h"
#include "runtime/operands.h"
#include "runtime/value_parts.h"
#include "support/saved_value.h"

namespace rekon {
namespace {

// Carries out compiled code one step at a time. Perform handles the instructions that direct
// control, such as returns, branches, iteration and traps, and leaves the others to Compute, which
// only works out a value. Perform then stores that value and moves to the next step or the jump
// target. Operands come in through Read and results go out through Store, both of which find
// variables through the current call's frame. Failures travel either as thrown texts or as error
// values, which Perform reports as kFail.
constexpr char kUnknownInstruction[] = "unknown instruction";

// A number is true unless it equals zero, and the not-available marker is false. Symbolic results
// count only when their text is exactly "0" or "1"; any other value throws.
bool IsTrue(Slot condition) {
  if (condition.is_number()) return condition.number() != scalar_val{};
  if (condition.record == not_available_sUnIdent) return false;
  const auto* symbolic = as<sSymbolicExpression>(condition.record);
  if (symbolic != nullptr && (symbolic->text() == "0" || symbolic->text() == "1")) {
    return symbolic->text() == "1";
  }
  throw "1.must be scalar";
}

Slot WithoutUnit(Slot value) {
  const auto* united = as<sUnitedValue>(value.record);
  return united != nullptr ? Slot::of(united->_value) : value;
}

// Answers the iterator itself and not a copy, so an advance made by one instruction is seen by the
// next that reads the same cell.
opIterator& IteratorIn(Slot value) {
  const auto* cell = as<IteratorCell>(value.record);
  if (cell == nullptr) throw kMustBeRange;
  return *cell->iterator;
}

}  // namespace

Slot Execute::Read(Operand word) {
  if (word.is_slot()) return current_->frame.Lookup(word.integer(), 0);
  if (const sLocalDef* local = LocalOf(word)) return current_->frame.Lookup(*local);
  // Each read of a lambda makes a closure anew, so it belongs to the call that is running now.
  if (auto* lambda = as<sLambda>(word.value())) return Slot::of(MakeClosure(lambda));
  if (!word) throw kUnknownInstruction;
  return Slot::of(word.value());
}

// A destination that is neither a slot nor a local Id stores nothing; the result then stays only
// in the accumulator.
void Execute::Store(Operand destination, Slot value) {
  if (destination.is_slot()) {
    current_->frame.Lookup(destination.integer(), 0) = value;
  } else if (const sLocalDef* local = LocalOf(destination)) {
    current_->frame.Lookup(*local) = value;
  }
}

// Does the current step and moves on. A step that fails stores nothing, stays the current one, and
// throws or leaves its error in the accumulator.
Execute::Flow Execute::Perform(Slot& accumulator) {
  Activation& run = current_->run;
  const Step& step = *run.step;
  const sOpCode* const decoded = run.program->instruction(step);
  // A step without an instruction ends the run, and the accumulator still holds the last result as
  // the value returned.
  if (decoded == nullptr) return Flow::kReturn;
  const sOpCode& instruction = *decoded;
  const Operand* const operands = instruction.Params;

  const auto go_on = [&](bool jump) {
    // Only a jump that is taken is charged here. Every loop has to jump, so even an endless one
    // uses up the budget and gets polled.
    if (jump) until_poll_ -= step.jump_cost;
    run.step = jump ? step.target : &step + 1;
    return Flow::kGoOn;
  };
  const auto yield = [&](Slot result, bool jump) {
    accumulator = result;
    if (result.is_error()) return Flow::kFail;
    // The variable is looked up only now, after the operands were read, because a closure made
    // meanwhile may have moved the slots to collector memory.
    Store(instruction.destination(), result);
    return go_on(jump);
  };

  switch (const Opcode opcode = OpcodeOf(instruction)) {
    case Opcode::kReturn:
      accumulator = Read(operands[0]);
      return accumulator.is_error() ? Flow::kFail : Flow::kReturn;
    case Opcode::kBranch:
      // Operand 0 of a jump is its label, so the value is operand 1. The accumulator is left as it
      // was.
      if (instruction.destination()) Store(instruction.destination(), Read(operands[1]));
      return go_on(true);
    case Opcode::kBranchIf:
    case Opcode::kBranchIfNot:
    case Opcode::kBranchElse: {
      accumulator = Read(operands[1]);
      // kBranchIf jumps on true, the other two on false. With condition 0, kBranchIfNot compares
      // false with false, jumps, and stores the 0 in its destination; kBranchElse jumps as well
      // but leaves its destination alone.
      const bool jump = IsTrue(accumulator) == (opcode == Opcode::kBranchIf);
      return jump && opcode == Opcode::kBranchElse ? go_on(true) : yield(accumulator, jump);
    }
    case Opcode::kIterate: {
      opIterator& iterator = IteratorIn(Read(operands[1]));
      // Jumps while there is another element. Once kFirstOf has taken the first of three, two of
      // these steps jump and the third falls through, storing whatever current() then gives.
      const bool more = iterator.next();
      return yield(iterator.current(), more);
    }
    case Opcode::kSetTrap:
      // The new trap goes in front of the list, so the innermost handler is found first. Setting
      // one falls through to the next step, while clearing one removes the front record and jumps.
      run.traps = gc_new<TrapRecord>(gc(), TrapRecord{step.target, run.traps});
      return go_on(false);
    case Opcode::kClearTrap:
      if (run.traps != nullptr) run.traps = run.traps->next;
      return go_on(true);
    case Opcode::kSetOrigin: {
      const Slot origin = WithoutUnit(Read(operands[0]));
      // Only the real part counts. A value that is not a number sets the run's present origin
      // again, which is 0 until one has been given.
      run.SetOrigin(origin.is_number() ? origin.number().rp : run.origin);
      return go_on(false);
    }
    default:
      return yield(Compute(instruction), false);
  }
}

// The result of an instruction that does not direct the flow of control.
Slot Execute::Compute(const sOpCode& instruction) {
  const Operand* const operands = instruction.Params;
  switch (const Opcode opcode = OpcodeOf(instruction)) {
    case Opcode::kQuote:
      // The operand is taken as it stands, without Read: a local Id is not looked up and a lambda
      // does not become a closure.
      return Slot::of(CheckedResult(operands[0].value()));
    case Opcode::kLoad:
      return Read(operands[0]);
    case Opcode::kLoadShared: {
      const Slot value = Read(operands[0]);
      CountSharer(value.record);
      return value;
    }
    case Opcode::kEval:
    case Opcode::kEvalVectorized: {
      // Set in both cases, so a plain kEval inside a vectorized one turns the mode off for its own
      // tree.
      const SavedValue mode(vectorize_, opcode == Opcode::kEvalVectorized);
      return Slot::of(Evaluate(operands[0].value()));
    }

    case Opcode::kPlus:
    case Opcode::kSub:
    case Opcode::kMult:
    case Opcode::kDiv:
    case Opcode::kPower:
      return Arithmetic(instruction);
    case Opcode::kAref: {
      const Slot array = Read(operands[0]);
      const Slot row = Read(operands[1]);
      // Without a third operand there is no column, and the element is chosen by one index.
      const auto column = operands[2] ? std::optional(Read(operands[2])) : std::nullopt;
      return ReadElement(gc(), array, row, column, current_->run.origin);
    }

    case Opcode::kValueOf:
      return WithoutUnit(Read(operands[0]));
    case Opcode::kExtractUnit:
      return Slot::of(ExtractedUnit(Read(operands[0]).record));
    case Opcode::kMkUnitedValue:
      return JoinUnit(instruction);
    case Opcode::kDimless1: {
      // In values-only mode the operand is not even read. Whatever is not a unit passes as
      // dimensionless, and operand 1 merely selects the message.
      const auto* unit = values_only_ ? nullptr : as<sUnit>(Read(operands[0]).record);
      if (unit == nullptr || unit_is_dimensionless(unit)) return Slot::of(sUnitZero);
      throw operands[1] ? "incompatible units" : "must be dimensionless";
    }

    case Opcode::kIterator: {
      sAnyval* value = Read(operands[0]).value(gc());
      const bool range = is<sRange>(value);
      if (operands[1] && !range) throw kMustBeRange;
      opIterator* iterator = MakeIterator(gc(), value);
      // The cast relies on MakeIterator giving a range_iterator for a range; testing `range` first
      // keeps other values away from it.
      const bool finite = range && static_cast<range_iterator*>(iterator)->stays_finite();
      return Slot::of(gc_record<IteratorCell>(gc(), finite, iterator));
    }
    case Opcode::kFirstOf: {
      opIterator& iterator = IteratorIn(Read(operands[0]));
      // An empty iterator gives an error value, which Perform turns into kFail before anything is
      // stored.
      return iterator.next() ? iterator.current() : Slot::of(mkError(&context_, kEmptyIterator, 1));
    }
    case Opcode::kFinalIterand:
      return IteratorIn(Read(operands[0])).current();

    default:
      if (IsApply(opcode)) return ApplyOperands(instruction);
      // In values-only mode a unit call is skipped whole, so its arguments are not evaluated.
      if (IsUnitCall(opcode)) return values_only_ ? Slot::of(sUnitZero) : CallBuiltIn(instruction);
      if (IsPlainCall(opcode)) return CallBuiltIn(instruction);
      throw kUnknownInstruction;
  }
}

// The array belongs to the caller's scope, which must stay open until the call that uses the
// arguments has returned.
Execute::Arguments Execute::ReadArguments(const sOpCode& call, ValueStack::Scope& scope) {
  const auto arguments = scope.TakeArray<sAnyval*>(call.func.count);
  ForEachArgument(call, [&](int i, Operand word) { arguments[i] = Read(word).value(gc()); });
  return arguments;
}

Slot Execute::CallBuiltIn(const sOpCode& call) {
  const sFunction* function = BuiltInOf(call);
  if (function == nullptr) throw kUnknownInstruction;
  ValueStack::Scope scope;
  return Slot::of(CheckedResult(CallEntry(*function, &context_, ReadArguments(call, scope))));
}

Slot Execute::ApplyOperands(const sOpCode& application) {
  ValueStack::Scope scope;
  sAnyval* f = Read(application.Params[2]).value(gc());
  const Arguments arguments = ReadArguments(application, scope);
  // Mode and position are set after the operands are read and hold for this application alone. A
  // plain apply within a vectorized one therefore goes back to whole values.
  const SavedValue mode(vectorize_, OpcodeOf(application) == Opcode::kApplyVectorized);
  const SavedValue position(current_->position, application.iparam1);
  return Slot::of(Apply(f, arguments));
}

Slot Execute::Arithmetic(const sOpCode& instruction) {
  // In the order of their opcodes.
  static constexpr scalar_val (*kOperations[])(scalar_val, scalar_val) = {
      ComplexAdd, ComplexSubtract, ComplexMultiply, ComplexDivide, ComplexPower};
  const Slot a = Read(instruction.Params[0]);
  const Slot b = Read(instruction.Params[1]);
  // Anything but two plain numbers, such as a matrix or a value with a unit, goes to the built-in,
  // which reads both operands again.
  if (!a.is_number() || !b.is_number()) return CallBuiltIn(instruction);
  // The distance from kPlus is the index: kPlus gives 0 and ComplexAdd, kSub gives 1 and
  // ComplexSubtract. A change in the order of these opcodes needs the same change in the table.
  const auto operation = kOperations[instruction.iparam2 - static_cast<int>(Opcode::kPlus)];
  return Slot::of(gc(), operation(a.number(), b.number()));
}

Slot Execute::JoinUnit(const sOpCode& instruction) {
  const Slot value = Read(instruction.Params[1]);
  // Tested before the mode, so a value that is not available is an error even when units are
  // ignored.
  if (value.record == not_available_sUnIdent) return Slot::of(sError_Invalid);
  if (values_only_) return value;
  if (auto* unit = as<sUnit>(Read(instruction.Params[0]).record)) {
    // A dimensionless unit adds nothing, so the bare value is passed on and later arithmetic on
    // numbers can keep to its direct path.
    if (unit_is_dimensionless(unit)) return value;
    if (value.is_number() || is<sMatrix>(value.record)) {
      return Slot::of(aUnitedValue::mk(gc(), unit, value.value(gc())));
    }
  }
  return CallBuiltIn(instruction);
}

}  // namespace rekon
