// The inner loop: the shortcuts of program.h, as threaded code.
#include <algorithm>
#include <bit>

#include "platform/values/arithmetic.h"
#include "platform/values/cells.h"
#include "platform/values/names.h"
#include "runtime/emitter.h"
#include "runtime/execute.h"
#include "runtime/iterators.h"
#include "runtime/operands.h"
#include "runtime/value_parts.h"

namespace rekon {
namespace {

Slot& At(Slot* area, std::uint32_t offset) {
  return *reinterpret_cast<Slot*>(reinterpret_cast<std::byte*>(area) + offset);
}

Slot& At(std::uintptr_t entry, Source source) {
  return *reinterpret_cast<Slot*>(entry + source.bits);
}

Slot& At(const Activation& run, const Source& source) {
  return At(run.areas.entry(source.area()), source);
}

// Field by field: one wide load of two fresh narrow stores would stall the processor.
void Assign(Slot& to, const Slot& from) {
  const double real = from.real;
  sAnyval* const record = from.record;
  to.real = real;
  to.record = record;
}

// Neither is NaN. No branch is taken.
unsigned OrderingOf(double a, double b) { return kLess << ((a >= b) + (a > b)); }

// The position at `offset` from the origin, if that is exactly one of `extent`; else -1.
int ExactPosition(double offset, int extent) {
  if (!(offset >= 0 && offset < extent)) return -1;
  const int position = static_cast<int>(offset);
  return position == offset ? position : -1;
}

// NaN unless the cell exists and is real, as which a boxed cell does not pass.
double RealCell(const sMatrix& matrix, int i, int j) {
  if (i < 0 || j < 0 || *matrix_im_at(&matrix, i, j) != 0) return Slot::kNotReal;
  return *matrix_re_at(&matrix, i, j);
}

// Whether storing a real number is just writing it into the real array.
bool TakesRealsInPlace(const sMatrix& matrix) {
  return !matrix_is_shared(&matrix) && matrix.data.rvp != nullptr && matrix.data.ivp == nullptr &&
         matrix._boxes == nullptr;
}

// Whether a value may not simply be passed on as the result of a function.
bool IsNoResult(const Slot& value) {
  return !value.is_real() && (value.is_error() || value.record == not_available_sUnIdent);
}

// The built-in that the step of a call in `run` lends to or keeps with. Where the step keeps a memo
// or an operand in its place, it is operand 3 of the instruction.
const sFunction& CalledBuiltIn(const Activation& run, const Step& step) {
  if (step.shortcut == Shortcut::kRememberedUnit || step.shortcut == Shortcut::kSetElement)
      [[unlikely]] {
    return *static_cast<const sFunction*>(run.program->instruction(step)->Params[2].word());
  }
  return *step.built_in;
}

// Whether a record's address stands for its content for good.
bool IsImmutable(const sAnyval* record) { return is<sUnit>(record) || is<sComplex>(record); }

// The decoded body of `f`, if a call with `count` arguments can go on in the same loop.
Program* ProgramToCall(const sLambda* f, int count) {
  if (f == nullptr || f->_arity != count || f->_size < count ||
      (f->_flags & kLambdaVariadic) != 0) {
    return nullptr;
  }
  const auto* code = as<sAnyvalVec>(f->_body);
  Program* program = code != nullptr ? code->program : nullptr;
  return program != nullptr && program->has_shortcuts ? program : nullptr;
}

// Makes `memo` stand for a call of `value` with `count` arguments, if that can go on in the same
// loop.
bool Remember(CallMemo& memo, const sAnyval* value, int count) {
  const auto* f = as<sLambda>(value);
  Program* program = ProgramToCall(f, count);
  if (program == nullptr || f->_size < program->reach[0]) return false;
  if (!program->frame_planned) PlanFrame(*program);
  std::array<Slot*, kNearLevels - 1> links{};
  auto* const closure = as<RunFrame>(f->_closure);
  const RunFrame* enclosing = closure;
  for (int level = 1; level < program->levels; ++level) {
    if (enclosing == nullptr || enclosing->size < program->reach[level]) return false;
    links[level - 1] = enclosing->slots;
    enclosing = enclosing->static_link;
  }
  // Code that reads a slot that the frame lacks fails there, so a call clears no such slot; nor
  // those of the arguments, which it writes. The count is below 64.
  const int size = f->_size;
  const auto within = size < 63 ? (std::uint64_t{2} << size) - 1 : ~std::uint64_t{0};
  const auto arguments = (std::uint64_t{2} << count) - 1;
  memo = {f, program, links, closure, program->cleared & within & ~arguments, size};
  return true;
}

}  // namespace

Slot Execute::Lend(const Step& step) {
  union Scratch {
    Scratch() {}
    sComplex number;
  } scratch[kPlainCallLimit];
  sAnyval* arguments[kPlainCallLimit];
  for (int i = 0; i < step.count; ++i) {
    const Slot& slot = At(current_->run, step.arguments[i]);
    arguments[i] =
        slot.record != nullptr ? slot.record : SetComplex(&scratch[i].number, slot.real, 0);
  }
  sAnyval* answer =
      CallEntry(CalledBuiltIn(current_->run, step), &context_, {arguments, step.count});
  const Slot result = Slot::of(answer);
  // A real answer may be one of the scratch numbers.
  if (result.is_real()) return Slot::of_real(result.real);
  return answer != nullptr && answer->type != Num ? result : Slot::of_record(CheckedResult(answer));
}

// The same as Perform's call of the built-in, from the decoded operands: each argument is a record,
// which the built-in may keep, and waits on the value stack while the next is made.
Slot Execute::Keep(const Step& step) {
  ValueStack::Scope scope;
  const auto arguments = scope.TakeArray<sAnyval*>(step.count);
  for (int i = 0; i < step.count; ++i) {
    arguments[i] = At(current_->run, step.arguments[i]).value(gc());
  }
  return Slot::of(
      CheckedResult(CallEntry(CalledBuiltIn(current_->run, step), &context_, arguments)));
}

// Takes shortcuts from the current step on, into and out of calls, until it comes to a step that is
// left to Perform. It answers null then, or else the error with which the current step has failed.
sError* Execute::RunShortcuts(bool publish) {
#define REKON_LABEL(name) &&name,
  static const void* const kLabels[] = {REKON_SHORTCUTS(REKON_LABEL)};
#undef REKON_LABEL
  if (publish) [[unlikely]] {
    shortcuts_ = kLabels;
    return nullptr;
  }

  // A closure may have moved the frame.
  CallRecord* record = current_;
  Slot* frame = record->frame.slots;
  record->run.areas.set(0, frame);
  const Step* step = record->run.step;
  const Slot dimensionless = Slot::of_record(sUnitZero);
  const sAnyval* const unit_of_zero = sIndeterminateUnitZero;

  const auto a = [&]() -> const Slot& { return At(record->run, step->a); };
  const auto b = [&]() -> const Slot& { return At(record->run, step->b); };
  const auto c = [&]() -> const Slot& { return At(record->run, step->c); };
  std::uintptr_t constants = record->run.areas.entry(kConstantArea);
  // The word of a source in the frame is its offset.
  const auto in_frame = [&](Source source) -> const Slot& { return At(frame, source.bits); };
  const auto constant = [&](Source source) -> const Slot& { return At(constants, source); };
  const auto argument = [&](int i) -> const Slot& { return At(record->run, step->arguments[i]); };
  // The count of until_poll_, and the running call, are kept here while no other code can run.
  // Any exit, and any call of a built-in, which may run an evaluator of its own, puts them back
  // first. The modes stay as they are for the whole run, since whatever changes them puts them
  // back.
  int budget = until_poll_;
  const bool vectorizing = vectorize_;
  const bool values_only = values_only_;
  const auto is_plain = [&](const Slot& unit) {
    return unit.record == dimensionless.record || unit.record == unit_of_zero || values_only;
  };
  // Puts them back.
  const auto put_back = [&] {
    record->run.step = step;
    current_ = record;
    until_poll_ = budget;
  };
  // Has `call` do the step outside the loop, where it may poll.
  const auto call_out = [&](Slot (Execute::*call)(const Step&)) {
    put_back();
    const Slot result = (this->*call)(*step);
    budget = until_poll_;
    return result;
  };

#define DISPATCH() goto * step->code
#define NEXT() \
  ++step;      \
  DISPATCH()
#define YIELD(value)                           \
  Assign(At(frame, step->destination), value); \
  NEXT()
// A number less itself is NaN exactly when the number is not finite, which one test finds.
#define YIELD_REAL(expression)              \
  const double real = (expression);         \
  if (std::isnan(real - real)) [[unlikely]] \
    goto None;                              \
  YIELD(Slot::of_real(real))
#define COUNT_AND_DISPATCH(cost, next) \
  budget -= (cost);                    \
  step = (next);                       \
  if (budget < 0) [[unlikely]]         \
    goto PollNow;                      \
  DISPATCH()
// The forms of a shortcut of two operands, for code that sees their real parts as `x` and `y`.
#define FORM(label, read_a, read_b, ...) \
  label : {                              \
    const double x = (read_a).real;      \
    const double y = (read_b).real;      \
    __VA_ARGS__                          \
  }
#define PLACED(name, ...)                                           \
  FORM(name, a(), b(), __VA_ARGS__)                                 \
  FORM(name##FF, in_frame(step->a), in_frame(step->b), __VA_ARGS__) \
  FORM(name##FK, in_frame(step->a), constant(step->b), __VA_ARGS__) \
  FORM(name##KF, constant(step->a), in_frame(step->b), __VA_ARGS__)
#define JUMP() COUNT_AND_DISPATCH(step->jump_cost, step->target)
#define RETURN(value)                                                  \
  const Slot result{(value).real, (value).record};                     \
  record = EndInPlace(*record);                                        \
  frame = record->run.areas.frame();                                   \
  constants = record->run.areas.entry(kConstantArea);                  \
  step = record->run.step;                                             \
  if (step->shortcut == Shortcut::kCallAndSplit && result.is_real()) { \
    Assign(At(frame, step->destination), result);                      \
    Assign(At(frame, step[1].destination), dimensionless);             \
    step += 2;                                                         \
  }                                                                    \
  YIELD(result)

  // clang-format off
  if (budget >= 0) DISPATCH();
PollNow:
  put_back();
  if (sError* interruption = Poll()) return interruption;
  budget = until_poll_;
  DISPATCH();

None:
  put_back();
  return --until_poll_ < 0 ? Poll() : nullptr;

MoveShared:
  CountSharer(a().record);
Move:
  if (a().is_error()) [[unlikely]] goto None;
  YIELD(a());

ValueOf: {
  const auto* united = as<sUnitedValue>(a().record);
  if (united == nullptr) goto Move;
  const Slot value = Slot::of(united->_value);
  if (value.is_error()) [[unlikely]] goto None;
  YIELD(value);
}
SplitChecked:
  if (a().is_real()) [[likely]] {
    const Slot value{a().real, a().record};
    Assign(At(frame, step->destination), dimensionless);
    Assign(At(frame, step[1].destination), value);
    step += 2;
    YIELD(dimensionless);
  }
Split:
  if (a().is_real()) [[likely]] {
    const Slot value{a().real, a().record};
    Assign(At(frame, step++->destination), dimensionless);
    YIELD(value);
  }
UnitOf:
  YIELD(a().is_real() ? dimensionless : Slot::of(ExtractedUnit(a().record)));
JoinAndReturn:
  if (is_plain(a()) && b().is_real() && record->run.called_in_place) [[likely]] {
    Assign(At(frame, step->destination), b());  // A closure may outlive the call.
    RETURN(b());
  }
JoinUnit:
  if (!is_plain(a()) || IsNoResult(b())) goto None;
  YIELD(b());
Dimensionless:
  if (!is_plain(a())) goto None;
  YIELD(dimensionless);

PLACED(Add, YIELD_REAL(x + y);)
PLACED(Subtract, YIELD_REAL(x - y);)
PLACED(Multiply, YIELD_REAL(x * y);)
PLACED(Divide, YIELD_REAL(real_quotient(x, y));)
Power: {
  // A power does not always pass a NaN on, and those of 0 have rules of their own.
  if (!(std::fabs(a().real) > 0) || !b().is_real()) goto None;
  const double power = real_power(a().real, b().real);
  YIELD_REAL(power <= kLargestPower ? power : Slot::kNotReal);
}

PLACED(Compare,
  if (std::isunordered(x, y)) [[unlikely]] goto Lend;
  YIELD(Slot::of_real((OrderingOf(x, y) & step->accepted) != 0));
)
PLACED(CompareAndJump,
  if (std::isunordered(x, y)) [[unlikely]] goto Lend;
  const unsigned ordering = OrderingOf(x, y);
  Assign(At(frame, step->destination), Slot::of_real((ordering & step->accepted) != 0));
  if ((ordering & step++->jumps_on) != 0) goto Jump;
  NEXT();
)
JumpIfTrue:
  if (!a().is_real()) [[unlikely]] goto None;
  if (a().real != 0) goto Jump;
  NEXT();
JumpIfFalse:
  if (!a().is_real()) [[unlikely]] goto None;
  if (a().real == 0) goto Jump;
  NEXT();
Jump:
  JUMP();
NextInRange: {
  const auto* cell = as<IteratorCell>(in_frame(step->a).record);
  // A range that may pass the largest double takes every turn in Perform, where an overflow fails.
  if (cell == nullptr || !cell->finite_range) goto None;
  auto& range = static_cast<range_iterator&>(*cell->iterator);
  const bool more = range.next_finite();
  Assign(At(frame, step->destination), Slot::of_real(range.current().real));
  if (more) [[likely]] {
    JUMP();
  }
  NEXT();
}

VectorElement: {
  const auto* matrix = as<sMatrix>(a().record);
  if (matrix == nullptr || matrix->columns() != 1) [[unlikely]] goto None;
  YIELD_REAL(RealCell(*matrix, ExactPosition(b().real - record->run.origin, matrix->rows()), 0));
}
MatrixElement: {
  const auto* matrix = as<sMatrix>(a().record);
  if (matrix == nullptr) [[unlikely]] goto None;
  const double origin = record->run.origin;
  YIELD_REAL(RealCell(*matrix, ExactPosition(b().real - origin, matrix->rows()),
                      ExactPosition(c().real - origin, matrix->columns())));
}
SetElement: {
  auto* matrix = as<sMatrix>(b().record);
  if (matrix == nullptr || !a().is_real() || !TakesRealsInPlace(*matrix)) goto Lend;
  const bool vector = step->count == 3;
  if (vector && matrix->columns() != 1) goto Lend;
  const double origin = array_origin();
  const int i = ExactPosition(c().real - origin, matrix->rows());
  const int j = vector ? 0 : ExactPosition(argument(3).real - origin, matrix->columns());
  if (i < 0 || j < 0) goto Lend;
  matrix_store_element(matrix->data.rvp, matrix->_anr, i, j, a().real);
  YIELD(Slot::of_record(matrix));
}
SetOrigin:
  if (!a().is_real()) goto None;
  record->run.SetOrigin(a().real);
  NEXT();

RememberedUnit: {
  UnitMemo& memo = *step->memo;
  if (values_only) goto LendUnits;
  if (a().record != memo.a || b().record != memo.b) [[unlikely]] {
    if (!IsImmutable(a().record) || !IsImmutable(b().record)) goto Lend;
    const Slot result = call_out(&Execute::Lend);
    if (result.is_error()) return static_cast<sError*>(result.record);
    if (!is<sUnit>(result.record)) {
      YIELD(result);
    }
    memo = {a().record, b().record, result.record};
  }
  YIELD(Slot::of_record(memo.result));
}
LendUnits:
  if (values_only) {
    YIELD(dimensionless);
  }
Lend: {
  const Slot result = call_out(&Execute::Lend);
  if (result.is_error()) [[unlikely]] return static_cast<sError*>(result.record);
  YIELD(result);
}

Keep: {
  const Slot result = call_out(&Execute::Keep);
  if (result.is_error()) [[unlikely]] return static_cast<sError*>(result.record);
  YIELD(result);
}

CallAndSplit:
Call: {
  CallMemo& memo = *step->call_memo;
  if (a().record != memo.callee || vectorizing) [[unlikely]] {
    if (vectorizing || !Remember(memo, a().record, step->count)) goto None;
  }
  const Program* program = memo.program;
  const int size = memo.size;
  const std::size_t bytes = CallRecord::BytesFor(size);
  if (!ValueStack::HasRoom(bytes)) [[unlikely]] goto None;
  CallRecord* callee = CallRecord::At(ValueStack::Push(bytes), record, memo.closure, size);
  frame = callee->frame.slots;
  callee->run.BeginInPlace(memo, frame);
  if (program->clears_all) [[unlikely]] {
    std::fill(frame + 1, frame + size + 1, Slot{});
  } else {
    for (auto slots = memo.cleared; slots != 0; slots &= slots - 1) {
      frame[std::countr_zero(slots)] = Slot{};
    }
  }
  const int count = step->count;
  for (int i = 0; i < count; ++i) {
    Assign(frame[i + 1], argument(i));
    mark_shared(frame[i + 1].record);
  }
  record->run.step = step;
  record = callee;
  constants = callee->run.areas.entry(kConstantArea);
  // The Splits of real numbers at the start, as their own shortcuts would do them.
  const Step* entry = program->steps;
  for (int splits = program->entry_splits; splits > 0; --splits) {
    const Slot value = At(frame, entry->a.bits);
    if (!value.is_real()) break;
    Assign(At(frame, entry->destination), dimensionless);
    Assign(At(frame, entry[1].destination), value);
    if (entry->shortcut == Shortcut::kSplit) {
      entry += 2;
      continue;
    }
    Assign(At(frame, entry[2].destination), dimensionless);
    entry += 3;
  }
  COUNT_AND_DISPATCH(program->entry_cost, entry);
}
Return: {
  if (IsNoResult(a())) goto None;
  if (record->run.called_in_place) { RETURN(a()); }
  // The end of the code that the loop around was called for, which the loop itself ends. It counts
  // as the general path does, which does an error and a poll.
  if (a().is_error() || budget <= 0) goto None;
  --budget;
  put_back();
  returned_ = a();
  return nullptr;
}
// clang-format on

#undef RETURN
#undef PLACED
#undef FORM
#undef JUMP
#undef COUNT_AND_DISPATCH
#undef YIELD_REAL
#undef YIELD
#undef NEXT
#undef DISPATCH
}

}  // namespace rekon
