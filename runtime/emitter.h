// Makes instructions and code vectors. Everything lies in collector memory.
//
// A variable is given as a local Id. One of the current frame may also be given as its bare slot,
// `Operand(slot)`, or `Operand(slot).word()` in a chain; only the function of EmitApply may not,
// because a small integer there is an opcode. Operand chains become part of the instruction and are
// rewritten in place.
#pragma once

#include <span>

#include "interfaces/collector.h"
#include "runtime/opcodes.h"

namespace rekon {

// A plain call takes fewer arguments than this; a longer one is an `apply`.
inline constexpr int kPlainCallLimit = 64;

struct aAnyvalVec {
  // A vector of `count` absent elements, with room after them for its decoded form.
  static sAnyvalVec* mk(IovAllocator* gc, int count);
};

// A record of kind tByteCode or OpCode, with its other fields clear.
sOpCode* MakeOpCode(IovAllocator* gc, BaseType kind, LocationTag position);

// The slot number of a local Id of the current frame; anything else as it is.
Operand OperandSlot(Operand value);
sCons* OperandSlots(sCons* values);

// An opcode in the place of a function.
inline sAnyval* OpcodeValue(Opcode opcode) { return Operand(static_cast<int>(opcode)).word(); }
bool IsOpcodeValue(sAnyval* function);

// A label number stands for a jump target: make one for each label, pass it as the first operand of
// every jump to that label, and give it its position at any time before AssembleCodeVector.
sComplex* MakeLabelNumber(IovAllocator* gc);
void SetLabelNumber(sComplex* label, int position);

// The opcode that applies a function to `n` arguments. `function` may be null.
Opcode SelectApplyOpcode(int n, bool variadic, bool vectorize, bool symbolic, bool known,
                         const sFunction* function, bool unit_call);

// An instruction that yields `value`.
sOpCode* EmitValueRef(IovAllocator* gc, Operand value, Operand destination, LocationTag position,
                      bool vectorize = false, bool symbolic = false);

// An instruction that applies `function`: an OpcodeValue, a built-in, or an operand that yields a
// function. The wrong number of arguments for a built-in gives an error value instead.
sAnyval* EmitApply(IovAllocator* gc, sAnyval* function, sCons* arguments, Operand destination,
                   LocationTag position, bool vectorize = false, bool symbolic = false,
                   bool unit_call = false);
sAnyval* EmitNativeCall(IovAllocator* gc, sFunction* function, sCons* arguments,
                        Operand destination, LocationTag position, bool vectorize = false,
                        bool symbolic = false, bool unit_call = false);
sOpCode* EmitOpcode(IovAllocator* gc, Opcode opcode, sCons* operands, Operand destination,
                    LocationTag position);

void SetInstructionDestination(sOpCode* instruction, Operand target);

// Every element of `instructions` is an instruction that is in no other vector.
sAnyvalVec* AssembleCodeVector(IovAllocator* gc, sCons* instructions);
sAnyvalVec* AssembleCodeVector(IovAllocator* gc, std::span<sAnyval* const> instructions);

}  // namespace rekon
