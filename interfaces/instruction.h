// The byte code: instructions, their operands, and the code vectors that hold them.
//
// An instruction names up to three operands and a destination. Each is one word:
//
//   0              absent; a result without a destination is not stored
//   1 .. 0x7FFF    a slot of the current frame: the arguments from 1, then the local variables
//   a local Id     slot `frame_offset` of the frame that is `chain_offset` static links away
//   a Lam          a closure over the current frame, made each time that it is read
//   other values   a constant
//
// Where there are more operands than fit, and for the arguments of every `apply`, operand 1 is a
// List of such words. A call keeps its function in operand 3. Operand 1 of a jump is a label number
// until the vector is assembled, and from then on the position of an instruction, counted from 0.
// The opcodes are in runtime/opcodes.h.
#pragma once

#include <cstdint>
#include <span>

#include "interfaces/functions.h"

namespace rekon {

class Execute;
struct Program;

// A small integer or the address of a value.
class Operand {
 public:
  static constexpr int kSlotLimit = 0x8000;

  constexpr Operand() = default;
  Operand(sAnyval* word) : bits_(reinterpret_cast<std::uintptr_t>(word)) {}
  // A slot number, a position or a count.
  explicit constexpr Operand(int integer) : bits_(integer) {}

  constexpr bool operator==(const Operand&) const = default;
  constexpr explicit operator bool() const { return bits_ != 0; }
  constexpr bool is_slot() const { return bits_ != 0 && bits_ < kSlotLimit; }

  constexpr int integer() const { return static_cast<int>(bits_); }
  // Null for a slot and for an absent operand.
  sAnyval* value() const { return bits_ < kSlotLimit ? nullptr : word(); }
  // The operand as an element of a cons chain. Only an Operand can tell what such a word is.
  sAnyval* word() const { return reinterpret_cast<sAnyval*>(bits_); }

 private:
  std::uintptr_t bits_ = 0;
};

// An instruction (kind tByteCode), or a node of a value tree that evaluates itself through a
// callback (kind OpCode).
struct sOpCode : sAnyval {
  using Callback = sAnyval* (*)(Execute&, const sOpCode&);

  union {
    int count = 0;  // The arguments of a call; 1 for a value reference, 0 for an operator.
    Callback callback;
  } func;
  union Subtype {
    constexpr Subtype() : entry() {}
    UfxEntry entry;     // Of the built-in in operand 3.
    int operand_count;  // Of an operator.
  } subtype;
  LocationTag iparam1 = 0;
  int iparam2 = 0;    // The opcode.
  Operand Params[4];  // Three operands, then the destination.

  Operand destination() const { return Params[3]; }
};

// A code vector. Its `count` elements follow the record in the same block: first the largest
// argument count of its instructions, then the instructions. It does not change once it has run.
struct sAnyvalVec : Record<tAnyvalVec> {
  int count;
  Program* program;  // The interpreter's decoded form; null in a new vector.

  std::span<Operand> elements() {
    return {reinterpret_cast<Operand*>(this + 1), static_cast<std::size_t>(count)};
  }
  std::span<const Operand> elements() const {
    return {reinterpret_cast<const Operand*>(this + 1), static_cast<std::size_t>(count)};
  }
  int instruction_count() const { return count - 1; }
  sOpCode& instruction(int position) {
    return *static_cast<sOpCode*>(elements()[position + 1].word());
  }
  const sOpCode& instruction(int position) const {
    return *static_cast<const sOpCode*>(elements()[position + 1].word());
  }
};

}  // namespace rekon
