#include "runtime/program.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <type_traits>
#include <vector>

#include "platform/values/allocation.h"
#include "platform/values/failure.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "runtime/emitter.h"
#include "runtime/operands.h"

namespace rekon {
namespace {

constexpr std::uint8_t kEveryOrdering = kLess | kEqual | kGreater;

// The orderings that the comparison called `name` accepts; none for another function.
std::uint8_t AcceptedBy(std::string_view name) {
  static constexpr std::pair<std::string_view, std::uint8_t> kComparisons[] = {
      {lthan_STRING, kLess},    {Lteq_STRING, kLess | kEqual},
      {gthan_STRING, kGreater}, {Gteq_STRING, kGreater | kEqual},
      {Equals_STRING, kEqual},  {notequals_STRING, kLess | kGreater},
  };
  for (const auto& [comparison, accepted] : kComparisons) {
    if (name == comparison) return accepted;
  }
  return 0;
}

// Room for what lives only while a program is decoded or planned, mostly on the stack: a call to
// the system's allocator would cost more than the work on a short program.
struct Scratch {
  std::array<std::byte, 2048> buffer;
  std::pmr::monotonic_buffer_resource memory{buffer.data(), buffer.size()};
};

// Whether a shortcut for the instruction may read its arguments from a list of the step's own: the
// calls of built-ins and the plain applications. Other instructions count their operands too.
bool MayTakeArguments(const sOpCode& instruction) {
  const Opcode opcode = OpcodeOf(instruction);
  return opcode == Opcode::kApply || IsPlainCall(opcode) || IsUnitCall(opcode);
}

// The most that the argument lists of the calls can take.
std::size_t ArgumentRoom(const sAnyvalVec& code) {
  std::size_t arguments = 0;
  for (int i = 0; i < code.instruction_count(); ++i) {
    const sOpCode& instruction = code.instruction(i);
    const int count = instruction.func.count;
    if (count > 0 && count < kPlainCallLimit && MayTakeArguments(instruction)) arguments += count;
  }
  return arguments;
}

// Room for `count` elements in scratch memory, uninitialized.
template <class T>
T* ScratchArray(std::pmr::memory_resource& memory, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (count > PTRDIFF_MAX / 2 / sizeof(T)) throw_gc_alloc_failure();
  return static_cast<T*>(memory.allocate(count * sizeof(T), alignof(T)));
}

// The steps are worked out in scratch memory, where they may point at each other and at their
// argument lists, and then go to a block of their own with exactly the room that they take.
class Decoder {
 public:
  Decoder(IovAllocator* gc, sAnyvalVec& code, const void* const* shortcuts, std::size_t extra,
          void** room)
      : shortcuts_(shortcuts),
        extra_(extra),
        room_(room),
        gc_(gc),
        code_(code),
        length_(code.instruction_count()),
        steps_(ScratchArray<Step>(scratch_.memory, static_cast<std::size_t>(length_) + 1)),
        argument_room_(ScratchArray<Source>(scratch_.memory, ArgumentRoom(code))),
        arguments_(argument_room_),
        constant_base_(static_cast<std::size_t>(length_) * sizeof(Step)),
        program_(new (RoomForProgram(code)) Program()) {
    std::memset(steps_, 0, (static_cast<std::size_t>(length_) + 1) * sizeof(Step));
    program_->code = &code_;
  }

  Program* Decode() {
    DecodeSteps();
    Settle();
    return program_;
  }

 private:
  void DecodeSteps() {
    for (int i = 0; i < length_; ++i) Link(steps_[i], code_.instruction(i));
    if (MayRunOffTheEnd()) return;

    program_->has_shortcuts = true;
    program_->entry_cost = length_;
    constants_.reserve(length_);
    for (int i = 0; i < length_; ++i) Choose(steps_[i]);
    for (int i = 0; i + 1 < length_; ++i) Fuse(steps_[i], steps_[i + 1]);
    for (int i = 0; i + 2 < length_; ++i) FuseThree(steps_[i], steps_[i + 1], steps_[i + 2]);
    for (int i = 0; i < length_; ++i) Place(steps_[i]);
    PlanEntry();
  }

  // Moves the steps, with their constants and argument lists, to the block that the program keeps,
  // and gives the calls their memos.
  void Settle() {
    const std::size_t steps = length_ + (program_->has_shortcuts ? 0 : 1);
    const std::size_t constants = constants_.size();
    const auto arguments = static_cast<std::size_t>(arguments_ - argument_room_);
    static_assert(std::is_trivially_copyable_v<Step> && sizeof(Step) % alignof(Slot) == 0);
    static_assert(alignof(Slot) <= alignof(double) && sizeof(Slot) % alignof(Source) == 0);
    if (steps > PTRDIFF_MAX / 2 / sizeof(Step) || extra_ > PTRDIFF_MAX / 2) {
      throw_gc_alloc_failure();
    }
    const std::size_t made =
        steps * sizeof(Step) + constants * sizeof(Slot) + arguments * sizeof(Source);
    // The extra room starts in the block even when it is empty.
    const std::size_t extra_at = (made + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    auto* const block = static_cast<Step*>(gc_allocate_unscanned(
        gc_, room_ != nullptr ? extra_at + std::max<std::size_t>(extra_, 1) : made));
    auto* const slots = reinterpret_cast<Slot*>(block + steps);
    auto* const lists = reinterpret_cast<Source*>(slots + constants);
    if (room_ != nullptr) *room_ = reinterpret_cast<std::byte*>(block) + extra_at;
    std::copy_n(steps_, steps, block);
    std::ranges::copy(constants_, slots);
    std::copy_n(argument_room_, arguments, lists);
    for (std::size_t i = 0; i < steps; ++i) {
      Step& step = block[i];
      step.code = shortcuts_[static_cast<int>(step.shortcut)];
      if (i < static_cast<std::size_t>(length_) && Jumps(OpcodeOf(code_.instruction(i)))) {
        step.target = block + (step.target - steps_);
      } else if (step.arguments != nullptr) {
        step.arguments = lists + (step.arguments - argument_room_);
      }
    }
    program_->steps = block;
    if (calling_.empty() && remembering_.empty()) return;

    const std::size_t calls = calling_.size() * sizeof(CallMemo);
    static_assert(sizeof(CallMemo) % alignof(UnitMemo) == 0);
    auto* const memos = gc_array<std::byte>(gc_, calls + remembering_.size() * sizeof(UnitMemo));
    program_->memos = memos;
    auto* const call_memos = reinterpret_cast<CallMemo*>(memos);
    for (std::size_t i = 0; i < calling_.size(); ++i) {
      call_memos[i].callee = &code_;  // Never a function, so the first call misses.
      block[calling_[i] - steps_].call_memo = &call_memos[i];
    }
    auto* const unit_memos = reinterpret_cast<UnitMemo*>(memos + calls);
    for (std::size_t i = 0; i < remembering_.size(); ++i) {
      // The vector itself is never an argument, so the first call misses.
      unit_memos[i] = {&code_, &code_, nullptr};
      block[remembering_[i] - steps_].memo = &unit_memos[i];
    }
  }

  const sOpCode& InstructionOf(const Step& step) const {
    return code_.instruction(static_cast<int>(&step - steps_));
  }

  void Link(Step& step, const sOpCode& instruction) {
    if (!Jumps(OpcodeOf(instruction))) return;
    const int target = instruction.Params[0].integer();
    step.target = &steps_[target >= 0 && target < length_ ? target : length_];
    jumps_to_the_end_ |= step.target == &steps_[length_];
  }

  bool MayRunOffTheEnd() const {
    if (length_ == 0 || jumps_to_the_end_) return true;
    const Opcode last = OpcodeOf(code_.instruction(length_ - 1));
    return last != Opcode::kReturn && last != Opcode::kBranch && last != Opcode::kClearTrap;
  }

  void Choose(Step& step) {
    const sOpCode& instruction = InstructionOf(step);
    if (Jumps(OpcodeOf(instruction)) && step.target <= &step) {
      step.jump_cost = static_cast<int>(&step - step.target) + 1;
    }
    const Operand destination = instruction.destination();
    if (destination && !destination.is_slot()) return;
    step.destination = Variable(0, destination.integer()).offset();
    in_reach_ = true;
    const Shortcut shortcut = ShortcutFor(step, instruction);
    if (in_reach_) step.shortcut = shortcut;
  }

  // Also fills in the operands of `step`.
  Shortcut ShortcutFor(Step& step, const sOpCode& instruction) {
    using enum Shortcut;
    const Operand* const operands = instruction.Params;
    const auto unary = [&](Shortcut shortcut) {
      step.a = SourceOf(operands[0]);
      return shortcut;
    };
    const auto binary = [&](Shortcut shortcut) {
      step.b = SourceOf(operands[1]);
      return unary(shortcut);
    };
    const auto jump_on = [&](Shortcut shortcut) {
      step.a = SourceOf(operands[1]);
      return shortcut;
    };
    const bool stores = static_cast<bool>(instruction.destination());

    switch (const Opcode opcode = OpcodeOf(instruction)) {
      // clang-format off
      case Opcode::kQuote:         step.a = Constant(operands[0].value()); return kMove;
      case Opcode::kLoad:          return unary(kMove);
      case Opcode::kLoadShared:    return unary(kMoveShared);
      case Opcode::kValueOf:       return unary(kValueOf);
      case Opcode::kExtractUnit:   return unary(kUnitOf);
      case Opcode::kMkUnitedValue: return binary(kJoinUnit);
      case Opcode::kDimless1:      return unary(kDimensionless);
      case Opcode::kPlus:          return binary(kAdd);
      case Opcode::kSub:           return binary(kSubtract);
      case Opcode::kMult:          return binary(kMultiply);
      case Opcode::kDiv:           return binary(kDivide);
      case Opcode::kPower:         return binary(kPower);
      case Opcode::kBranch:        return stores ? kNone : kJump;
      case Opcode::kBranchIf:      return stores ? kNone : jump_on(kJumpIfTrue);
      case Opcode::kBranchIfNot:
      case Opcode::kBranchElse:    return stores ? kNone : jump_on(kJumpIfFalse);
      case Opcode::kSetOrigin:     return unary(kSetOrigin);
      case Opcode::kReturn:        return unary(kReturn);
      // clang-format on
      case Opcode::kIterate:
        // The shortcut reads its iterator from the frame, where the loop keeps it.
        jump_on(kNextInRange);
        return step.a.area() == 0 ? kNextInRange : kNone;
      case Opcode::kAref:
        if (!operands[2]) return binary(kVectorElement);
        step.c = SourceOf(operands[2]);
        return binary(kMatrixElement);
      case Opcode::kApply:
        step.a = SourceOf(operands[2]);
        if (!TakeArguments(step)) return kNone;
        calling_.push_back(&step);
        return kCall;
      default:
        return IsPlainCall(opcode) || IsUnitCall(opcode) ? ShortcutForBuiltIn(step) : kNone;
    }
  }

  Shortcut ShortcutForBuiltIn(Step& step) {
    const sOpCode& instruction = InstructionOf(step);
    const sFunction* function = BuiltInOf(instruction);
    if (function == nullptr) return Shortcut::kNone;
    const bool borrows = (function->data._flags & kFunctionBorrows) != 0;
    // A unit call that keeps its arguments answers "dimensionless" in values-only mode, which is
    // left to Perform.
    if ((!borrows && IsUnitCall(OpcodeOf(instruction))) || !TakeArguments(step)) {
      return Shortcut::kNone;
    }
    step.built_in = function;
    if (!borrows) return Shortcut::kKeep;
    const bool short_list = step.count == 1 || step.count == 2;
    if (short_list) {
      step.a = step.arguments[0];
      step.b = step.arguments[step.count - 1];
    }
    if (!IsUnitCall(OpcodeOf(instruction))) return ShortcutByName(step, function->name());
    if (!short_list) return Shortcut::kLendUnits;
    remembering_.push_back(&step);
    return Shortcut::kRememberedUnit;
  }

  // For the built-ins of inner loops, whose work on real numbers is less than that of calling them.
  Shortcut ShortcutByName(Step& step, std::string_view name) {
    if (step.count == 1 && name == "-NEG") {
      step.a = Constant(sComplexZero);
      return Shortcut::kSubtract;
    }
    if ((step.count == 3 && name == "-set_aref1") || (step.count == 4 && name == "-set_aref2")) {
      step.a = step.arguments[0];
      step.b = step.arguments[1];
      step.c = step.arguments[2];
      return Shortcut::kSetElement;
    }
    step.accepted = step.count == 2 ? AcceptedBy(name) : 0;
    return step.accepted != 0 ? Shortcut::kCompare : Shortcut::kLend;
  }

  // Lets `step` do the one after it as well. That one stays as it is, for jumps to it and for the
  // values that `step` leaves to Perform.
  static void Fuse(Step& step, const Step& next) {
    using enum Shortcut;
    const auto pair_is = [&](Shortcut first, Shortcut second) {
      return step.shortcut == first && next.shortcut == second;
    };
    if (next.a != Source::In(0, step.destination)) {
      if (pair_is(kUnitOf, kValueOf) && next.a == step.a) step.shortcut = kSplit;
    } else if (pair_is(kJoinUnit, kReturn)) {
      step.shortcut = kJoinAndReturn;
    } else if (pair_is(kCompare, kJumpIfTrue) || pair_is(kCompare, kJumpIfFalse)) {
      step.shortcut = kCompareAndJump;
      step.jumps_on =
          next.shortcut == kJumpIfTrue ? step.accepted : kEveryOrdering & ~step.accepted;
    }
  }

  // Lets a call do the Split after it, with the ValueOf that the Split also does; or lets a Split
  // do its ValueOf and the check of the unit after that.
  static void FuseThree(Step& step, const Step& second, const Step& third) {
    using enum Shortcut;
    if (step.shortcut == kCall && second.shortcut == kSplit &&
        second.a == Source::In(0, step.destination)) {
      step.shortcut = kCallAndSplit;
    } else if (step.shortcut == kSplit && third.shortcut == kDimensionless &&
               third.a == Source::In(0, step.destination) &&
               second.destination != step.destination) {
      step.shortcut = kSplitChecked;
    }
  }

  // Takes the form of a shortcut that reads its operands straight from the frame or the constants.
  static void Place(Step& step) {
    using enum Shortcut;
    switch (step.shortcut) {
      case kAdd:
      case kSubtract:
      case kMultiply:
      case kDivide:
      case kCompare:
      case kCompareAndJump:
        break;
      default:
        return;
    }
    const auto constant = [](Source source) { return source.area() == kConstantArea; };
    const auto near = [&](Source source) { return source.area() == 0 || constant(source); };
    if (!near(step.a) || !near(step.b) || (constant(step.a) && constant(step.b))) return;
    // FF, FK, KF
    const int form = 1 + 2 * constant(step.a) + constant(step.b);
    step.shortcut = Shortcut{static_cast<std::uint8_t>(static_cast<int>(step.shortcut) + form)};
  }

  void PlanEntry() {
    using enum Shortcut;
    for (int i = 0; i < length_;) {
      const Step& step = steps_[i];
      if (step.a.area() != 0 || (step.shortcut != kSplit && step.shortcut != kSplitChecked)) return;
      ++program_->entry_splits;
      i += step.shortcut == kSplit ? 2 : 3;
    }
  }

  bool TakeArguments(Step& step) {
    const sOpCode& instruction = InstructionOf(step);
    const int count = instruction.func.count;
    if (count >= kPlainCallLimit) return false;
    Source* const arguments = arguments_;
    arguments_ += count;
    ForEachArgument(instruction, [&](int i, Operand word) { arguments[i] = SourceOf(word); });
    step.count = static_cast<std::uint8_t>(count);
    step.arguments = arguments;
    return true;
  }

  Source SourceOf(Operand word) {
    if (word.is_slot()) return Variable(0, word.integer());
    if (const sLocalDef* local = LocalOf(word)) {
      const bool near = local->chain_offset >= 0 && local->chain_offset < kNearLevels;
      return near && local->frame_offset > 0 ? Variable(local->chain_offset, local->frame_offset)
                                             : OutOfReach();
    }
    return is<sLambda>(word.value()) ? OutOfReach() : Constant(word.value());
  }

  Source Variable(int level, int slot) {
    program_->levels = static_cast<std::uint8_t>(std::max<int>(program_->levels, level + 1));
    program_->reach[level] = std::max(program_->reach[level], slot);
    if (static_cast<std::size_t>(slot) >= Source::kOffsetLimit / sizeof(Slot)) return OutOfReach();
    return At(level, slot);
  }

  // The constants follow the last step.
  Source Constant(sAnyval* value) {
    const std::size_t offset = constant_base_ + constants_.size() * sizeof(Slot);
    if (value == nullptr || offset >= Source::kOffsetLimit) return OutOfReach();
    constants_.push_back(Slot::of(value));
    return Source::In(kConstantArea, static_cast<std::uint32_t>(offset));
  }

  Source OutOfReach() {
    in_reach_ = false;
    return {};
  }

  static Source At(std::uint32_t area, std::size_t index) {
    return Source::In(area, static_cast<std::uint32_t>(index * sizeof(Slot)));
  }

  Scratch scratch_;
  const void* const* shortcuts_;
  std::size_t extra_;  // The bytes of room that follow the argument lists, if `room_` is given,
  void** room_;        // which is told where they lie.
  IovAllocator* gc_;
  sAnyvalVec& code_;
  int length_;
  Step* steps_;  // One more than the instructions.
  Source* argument_room_;
  Source* arguments_;          // The room that the calls have not taken yet.
  std::size_t constant_base_;  // The offset of the first constant.
  Program* program_;
  // The instructions keep the records of the constants alive.
  std::pmr::vector<Slot> constants_{&scratch_.memory};
  std::pmr::vector<Step*> remembering_{&scratch_.memory};
  std::pmr::vector<Step*> calling_{&scratch_.memory};
  bool jumps_to_the_end_ = false;
  bool in_reach_ = true;  // Whether a shortcut can read every operand of the step at hand.
};

}  // namespace

// Finds the slots that some path from the start reads before it writes them, from the slots that
// every path to each step has written. A call that goes on in the same loop clears only those.
// Code that makes a closure, evaluates a tree or sets a trap may read any slot at any time.
// Only a call in place needs this, so the first such call works it out.
void PlanFrame(Program& program) {
  program.frame_planned = true;
  constexpr int kSlots = 64;
  Scratch scratch;
  const Step* const steps = program.steps;
  const sAnyvalVec& code = *program.code;
  const int length = code.instruction_count();
  std::pmr::vector<std::uint64_t> reads(length, &scratch.memory);
  std::pmr::vector<std::uint64_t> writes(length, &scratch.memory);
  for (int i = 0; i < length; ++i) {
    const sOpCode& instruction = code.instruction(i);
    const Opcode opcode = OpcodeOf(instruction);
    bool whole =
        opcode == Opcode::kEval || opcode == Opcode::kEvalVectorized || opcode == Opcode::kSetTrap;
    const auto slot_of = [&](Operand word) -> int {
      if (word.is_slot()) return word.integer();
      const sLocalDef* local = LocalOf(word);
      if (local != nullptr && local->chain_offset == 0) return local->frame_offset;
      whole |= is<sLambda>(word.value());
      return 0;
    };
    const auto read = [&](Operand word) {
      const int slot = slot_of(word);
      if (slot >= kSlots) whole = true;
      if (slot > 0 && slot < kSlots) reads[i] |= std::uint64_t{1} << slot;
      if (const auto* list = as<sList>(word.value())) {
        for (const sCons* cell = list->_list; cell != nullptr; cell = cell->_tl) {
          const int element = slot_of(Operand(cell->_hd));
          if (element >= kSlots) whole = true;
          if (element > 0 && element < kSlots) reads[i] |= std::uint64_t{1} << element;
        }
      }
    };
    // Operand 1 of a jump is its target.
    for (int k = Jumps(opcode) ? 1 : 0; k < 3; ++k) read(instruction.Params[k]);
    const int written = slot_of(instruction.destination());
    if (written > 0 && written < kSlots) writes[i] = std::uint64_t{1} << written;
    if (whole) {
      program.clears_all = true;
      return;
    }
  }

  // Before each step, the slots that every path to it has written, where a jump counts as
  // storing nothing. A pass carries what is known one loop further back; code that needs too
  // many passes clears every slot instead of taking the time.
  constexpr int kPassLimit = 64;
  std::pmr::vector<std::uint64_t> before(length, ~std::uint64_t{0}, &scratch.memory);
  before[0] = 0;
  int passes = 0;
  for (bool changed = true; changed; ++passes) {
    if (passes == kPassLimit) {
      program.clears_all = true;
      return;
    }
    changed = false;
    const auto reach = [&](int target, std::uint64_t written) {
      if (target >= length || (before[target] & written) == before[target]) return;
      before[target] &= written;
      changed = true;
    };
    for (int i = 0; i < length; ++i) {
      const Opcode opcode = OpcodeOf(code.instruction(i));
      if (opcode == Opcode::kReturn) continue;
      if (Jumps(opcode)) reach(static_cast<int>(steps[i].target - steps), before[i]);
      if (opcode != Opcode::kBranch && opcode != Opcode::kClearTrap) {
        reach(i + 1, before[i] | writes[i]);
      }
    }
  }
  for (int i = 0; i < length; ++i) program.cleared |= reads[i] & ~before[i];
}

namespace {

// Both forms decode here, so that the decoder is made in one place only.
[[gnu::noinline]] Program* Decode(IovAllocator* gc, sAnyvalVec& code, const void* const* shortcuts,
                                  std::size_t extra, void** room) {
  return Decoder(gc, code, shortcuts, extra, room).Decode();
}

}  // namespace

const Program& ProgramOf(IovAllocator* gc, sAnyvalVec& code, const void* const* shortcuts) {
  if (code.program == nullptr) code.program = Decode(gc, code, shortcuts, 0, nullptr);
  return *code.program;
}

Program& ProgramOf(IovAllocator* gc, sAnyvalVec& code, const void* const* shortcuts,
                   std::size_t extra, void** room) {
  *room = nullptr;
  if (code.program == nullptr) code.program = Decode(gc, code, shortcuts, extra, room);
  return *code.program;
}

}  // namespace rekon
