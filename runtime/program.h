// A code vector, decoded for speed.
//
// Every instruction becomes one step. A step may have a shortcut: a way to do the instruction for
// the commonest values, without allocating and without looking at an operand word. A shortcut
// either does all of its instruction, or nothing, and then Execute::Perform does it. So what an
// instruction means is written once, there, and shortcuts only have to agree with it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "interfaces/instruction.h"
#include "runtime/slot.h"

namespace rekon {

// A shortcut of two operands, followed by its forms for operands that lie in the current frame
// (F) or among the constants (K), which need not look up their areas; in this order.
#define REKON_PLACED(X, name) X(name) X(name##FF) X(name##FK) X(name##KF)

#define REKON_SHORTCUTS(X)                                                         \
  X(None)                                                                          \
  X(Move)                                                                          \
  X(MoveShared)                                                                    \
  X(ValueOf)                                                                       \
  X(UnitOf)                                                                        \
  X(Split)         /* Also does the next step, the ValueOf of the same operand. */ \
  X(SplitChecked)  /* A Split that also does a Dimless1 of the unit after it. */   \
  X(JoinAndReturn) /* Also does the next step, which returns its result. */        \
  X(JoinUnit)                                                                      \
  X(Dimensionless)                                                                 \
  REKON_PLACED(X, Add)                                                             \
  REKON_PLACED(X, Subtract)                                                        \
  REKON_PLACED(X, Multiply)                                                        \
  REKON_PLACED(X, Divide)                                                          \
  X(Power)                                                                         \
  REKON_PLACED(X, Compare)                                                         \
  REKON_PLACED(X, CompareAndJump) /* Also does the next step, which tests it. */   \
  X(Jump)                                                                          \
  X(JumpIfTrue)                                                                    \
  X(JumpIfFalse)                                                                   \
  X(NextInRange)                                                                   \
  X(VectorElement)                                                                 \
  X(MatrixElement)                                                                 \
  X(SetElement)                                                                    \
  X(SetOrigin)                                                                     \
  X(Lend)           /* Calls a built-in that only borrows its arguments. */        \
  X(LendUnits)      /* The same for a unit call. */                                \
  X(Keep)           /* Calls a built-in that may keep its arguments. */            \
  X(RememberedUnit) /* The same, unless the arguments are the last ones. */        \
  X(Call)                                                                          \
  X(CallAndSplit) /* A Call whose return also does the Split after it. */          \
  X(Return)

enum class Shortcut : std::uint8_t {
#define REKON_ENUMERATOR(name) k##name,
  REKON_SHORTCUTS(REKON_ENUMERATOR)
#undef REKON_ENUMERATOR
};

// Shortcuts read their operands from areas, each an array of slots: the frames of the first few
// levels, innermost first, and the program's constants.
inline constexpr int kNearLevels = 4;
inline constexpr int kConstantArea = kNearLevels;

// Where an operand lies, in one word: its offset in bytes, below 16 MiB, and its area in the byte
// above that. So the word of an operand in the current frame is its offset, and the area can be
// read apart from the offset, which is what finding the operand waits on.
struct Source {
  static constexpr std::uint32_t kOffsetLimit = std::uint32_t{1} << 24;
  static_assert(kConstantArea < 256 && std::endian::native == std::endian::little);

  std::uint32_t bits;

  static constexpr Source In(std::uint32_t area, std::uint32_t offset) {
    return {area << 24 | offset};
  }
  // As a byte of its own, so that it is loaded by itself.
  std::uint32_t area() const { return reinterpret_cast<const std::uint8_t*>(&bits)[3]; }
  constexpr std::uint32_t offset() const { return bits & (kOffsetLimit - 1); }

  bool operator==(const Source&) const = default;
};

// The address of each area, less the word of offset 0 in it: added to the word of a source, the
// entry of its area is the address of the operand.
class Areas {
 public:
  void set(int area, Slot* slots) {
    entries_[area] = reinterpret_cast<std::uintptr_t>(slots) - Source::In(area, 0).bits;
  }
  std::uintptr_t entry(int area) const { return entries_[area]; }
  Slot* frame() const { return reinterpret_cast<Slot*>(entries_[0]); }

 private:
  std::array<std::uintptr_t, kNearLevels + 1> entries_;
};

// The ways in which two real numbers can compare; a comparison is the set of those it accepts.
enum Ordering : std::uint8_t { kLess = 1, kEqual = 2, kGreater = 4 };

// The latest arguments of a unit call, with their result.
struct UnitMemo {
  const sAnyval* a;
  const sAnyval* b;
  sAnyval* result;
};

struct Program;

struct RunFrame;

// The function that a call site called last, which it keeps alive, with what entering it needs:
// its decoded body and the slots of its enclosing frames, which live in collector memory and so
// never move, and the size of its frame with the slots that the call clears.
struct CallMemo {
  const sAnyval* callee;
  const Program* program;
  std::array<Slot*, kNearLevels - 1> links;  // For levels 1 and up.
  RunFrame* closure;                         // The frame of the enclosing function, or null.
  std::uint64_t cleared;                     // By bit, unless the program clears all.
  int size;
};

// A step's instruction is the one at the same position in the code vector, which Program finds.
struct Step {
  const void* code;  // Where the interpreter does the shortcut, from the table that it passes in.
  Shortcut shortcut;
  std::uint8_t accepted;      // The orderings for which a comparison is 1,
  std::uint8_t jumps_on;      // and those for which it jumps.
  std::uint8_t count;         // Of `arguments`.
  std::uint32_t destination;  // In bytes from the frame's slot 0, which takes unwanted results.
  Source a;
  Source b;
  union {
    Source c;
    UnitMemo* memo;
    CallMemo* call_memo;
    const sFunction* built_in;  // That a call lends to or keeps with, if it has none of the above.
    int jump_cost;  // The instructions to count when it jumps: the length of a loop, else 0.
  };
  union {
    const Source* arguments;
    const Step* target;
  };
};

struct ParameterUse;

// What the decoder makes lives as long as its code vector, and the collector scans none of it but
// this record, which lies in the vector's own block, and the memos: the steps, their constants and
// their argument lists lie in one block of pointer-free memory, since the instructions hold every
// record that they point to.
//
// Code that may run off its end has one step more than it has instructions, which returns; it takes
// no shortcuts, and so has no constants nor argument lists. In other code the constants follow the
// last step, and a constant's offset counts from the first: the steps are the constants' area too.
struct Program {
  const Step* steps;
  // The vector whose block holds this record, so that a run that holds the program holds the
  // instructions too.
  const sAnyvalVec* code;
  // The memos of the calls, then those of the unit calls, in one block that is scanned, for they
  // hold results that nothing else does.
  void* memos;
  // The Splits at the start, of variables in the frame, which a call in place does itself when
  // they hold real numbers.
  int entry_splits;
  int entry_cost;       // The instructions to count when it starts.
  int parameter_count;  // Of `parameter_uses`, below.
  // Shortcuts keep no accumulator, so code that may run off its end has none.
  bool has_shortcuts;
  // What a shortcut's call clears of the new frame: the slots that the code may read before it
  // writes them, by bit in `cleared`; or every slot. PlanFrame fills them in at the first call.
  bool clears_all;
  bool frame_planned;
  std::uint8_t levels;                 // The frames that shortcuts reach into,
  std::array<int, kNearLevels> reach;  // and the highest slot in each.
  std::uint64_t cleared;
  // What binding made of the parameters of the lambda that it last called with this code: they lie
  // where the call looks next. Kept for as long as the lambdas it binds have those parameters.
  const sCons* parameters;
  const ParameterUse* parameter_uses;

  // The instruction that `step` does; null for the step that follows the last one.
  const sOpCode* instruction(const Step& step) const {
    const auto position = static_cast<int>(&step - steps);
    return position < code->instruction_count() ? &code->instruction(position) : nullptr;
  }
  Slot* constants() const { return reinterpret_cast<Slot*>(const_cast<Step*>(steps)); }
};

// Every code vector has room for its decoded form after its elements, in the same block, which the
// collector scans.
inline Program* RoomForProgram(sAnyvalVec& code) {
  return reinterpret_cast<Program*>(code.elements().data() + code.count);
}

// Works out what a call in place of the program must clear of its new frame.
void PlanFrame(Program& program);

// Decodes the vector at the first call, and keeps the result in it. `shortcuts` holds the code of
// each shortcut, by number.
const Program& ProgramOf(IovAllocator* gc, sAnyvalVec& code, const void* const* shortcuts);
// The same, with `extra` bytes of room, aligned for a pointer, after what the decoder makes, in its
// block. `*room` is where they lie if the vector is decoded now, and else null.
Program& ProgramOf(IovAllocator* gc, sAnyvalVec& code, const void* const* shortcuts,
                   std::size_t extra, void** room);

}  // namespace rekon
