/*
 * Checks how failures travel through evaluation: as error values that gather places, as faults
 * caught by traps, as exceptions thrown by built-ins and as interruptions from the host. Programs
 * are assembled from text and run on a Machine, and the outcome is compared as text or as a list
 * of places. Places count instructions from 1 in reading order, those of a nested lambda included
 * and labels left out.
 */
#include <cfenv>
#include <cmath>

#include "platform/com/com_object.h"
#include "tests/runtime/samples.h"

namespace rekon::test {
namespace {

// Says to stop from its `patience`th poll on.
struct Sink : ComObject<IContinue> {
  explicit Sink(int patience) : patience(patience) {}
  // The poll is counted before the comparison: with a patience of 3 the first two polls get S_OK
  // and the third gets S_FALSE.
  HRESULT FContinue() override { return ++polls < patience ? S_OK : S_FALSE; }

  // May be raised while a machine still holds the sink, which makes the host willing to go on
  // again.
  int patience;
  int polls = 0;
};

TEST(Errors, CollectThePlacesThatTheyPass) {
  // The load is place 1, the inner body holds 2 to 5 and the two applies are 6 and 7. The first
  // apply passes 0 and returns normally; the second passes 1, jumps to the quote at 4 and raises
  // the error there, so the list starts with 7, 4.
  const auto chain = [](sError* error, Shortcuts shortcuts) {
    sLambda* f = assemble(
        R"((fn 0 1  ($1 load (fn 1 1 (_ branch_if @x $1) (_ return 0) @x (_ quote %0) (_ return 0)))
        (_ apply $1 0)  (_ apply $1 1)  (_ return 0)))",
        {error}, shortcuts);
    Machine machine;
    machine.call(f);  // An earlier error is no part of a later one.
    return as<sError>(machine.call(f));
  };
  for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
    EXPECT_EQ(places(chain(aError::mk(gc(), "e", 50), shortcuts)), (std::vector{7, 4, 50}));
    // An error whose own place equals that of the instruction raising it is not listed twice.
    EXPECT_EQ(places(chain(aError::mk(gc(), "e", 4), shortcuts)), (std::vector{7, 4}));
    // Place 0 means none, so the error takes on place 4 and keeps its parameter number 2, while
    // the entry put in front for the call at 7 has parameter number 0.
    const sError* placeless = chain(aError::mk(gc(), "e", 0, 2), shortcuts);
    ASSERT_EQ(places(placeless), (std::vector{7, 4}));
    EXPECT_EQ(placeless->param_no, 0);
    EXPECT_EQ(as<sError>(placeless->_next_error)->param_no, 2);
  }
}

// In the long loop $2 grows by 1 a turn, so dividing by $2 - 100 first fails on turn 100 and leads
// to @out, where the last apply has no trap. By then 100 frames of 30000 slots have been abandoned
// through a trap; were they not released, the stack would run out before that error.
TEST(Errors, TrapsCatchAndLeaveNoTrace) {
  // A faulting instruction leaves its destination alone, so the first row still returns 5. A trap
  // is spent once it has caught: in the third row the second division goes to @outer, not back to
  // @inner.
  expect_results({
      {"(fn 0 1 ($1 load 5) (_ set_trap @h) ($1 aref 1 1) (_ return 0) @h (_ return $1))", "5"},
      {"(fn 0 1 (_ set_trap @h) (_ clr_trap @on) @h (_ return 1) @on (_ -div 1 0) (_ return 2))",
       "error: singularity"},
      {"(fn 0 1 (_ set_trap @outer) (_ set_trap @inner) (_ -div 1 0) (_ return 0)"
       " @inner ($1 load 1) (_ -div 1 0) @outer (_ return $1))",
       "1"},
      {"(fn 0 2 ($1 load (fn 0 0 (_ return -NA))) (_ set_trap @h) ($2 apply $1) @h"
       " (_ set_trap @again) ($2 apply $1) (_ return 1) @again (_ return $2))",
       "0"},
  });
  // More turns than the value stack has room for such frames.
  expect_results({{R"((fn 0 2  ($1 load (fn 0 30000 (_ aref 1 1) (_ return 0)))
      @turn (_ set_trap @h) (_ apply $1) @h ($2 -plus $2 1) (_ set_trap @out)
      (_ -div 1 $2) ($2 -sub $2 100) (_ -div 1 $2) ($2 -plus $2 100) (_ clr_trap @turn)
      @out (_ apply $1) (_ return 0)))",
                   "error: must be array"}});
  // The division caught at place 2 leaves nothing behind; the list holds the second division
  // alone.
  EXPECT_EQ(places(Machine().call(
                assemble("(fn 0 0 (_ set_trap @h) (_ -div 1 0) @h (_ -div 2 0) (_ return 0))"))),
            std::vector{3});
}

TEST(Errors, WhateverABuiltInDoesEndsAsAnErrorValue) {
  using Entry = sAnyval* (*)(UfxCallContext*, sAnyval*);
  // Kept in a named string because a row below points into its characters.
  const std::string out_of_memory = show(sError_OutOfMemory);
  const std::pair<Entry, const char*> rows[] = {
      {[](auto...) -> sAnyval* { throw "bad format"; }, "error: bad format"},
      {[](auto...) -> sAnyval* { throw_float_fault(kFaultInvalid); },
       "error: floating point error"},
      {[](auto...) -> sAnyval* { throw_gc_alloc_failure(); }, out_of_memory.c_str()},
      {[](auto...) -> sAnyval* { throw 7; }, "error: unknown error"},
      {[](auto...) -> sAnyval* { return nullptr; }, "error: Unknown error"},
      {[](auto...) -> sAnyval* { return number(INFINITY); }, "error: overflow"},
  };
  // Each entry is reached twice, from an instruction and straight from the host's call, and both
  // ways must turn the outcome into the same error value.
  for (const auto& [entry, result] : rows) {
    sFunction* f = native("f", 1, entry, kFunctionBorrows);
    expect_results({{"(fn 0 1 ($1 %0 1) (_ return $1))", result}}, {f});
    EXPECT_EQ(show(Machine().call(f, {sComplexOne})), result);
  }
}

TEST(Errors, TheCallersFloatingPointEnvironmentNeitherMattersNorChanges) {
  sLambda* f = assemble("(fn 2 2 ($1 -div $1 $2) (_ return $1))");
  Machine machine;
  std::fenv_t saved;
  std::fegetenv(&saved);
  // Rounded upward, 1/3 would show as 0.33333333333333337, so the expected digits prove that the
  // evaluator computes in round-to-nearest. With the exceptions below unmasked, a plain division
  // by zero would raise a signal instead of giving an error value.
  std::fesetround(FE_UPWARD);
  feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  sAnyval* third = machine.call(f, {number(1), number(3)});
  sAnyval* fault = machine.call(f, {number(1), number(0)});
  const bool unchanged = std::fegetround() == FE_UPWARD && (fegetexcept() & FE_DIVBYZERO) != 0;
  // Restored after the flags are read and before the results are shown, so that formatting and
  // later tests run in the usual environment.
  std::fesetenv(&saved);
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(show(third), "0.3333333333333333");
  EXPECT_EQ(show(fault), "error: singularity");
}

TEST(Interruption, StopsEveryEndlessComputationAndPassesTraps) {
  for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
    // The third program would catch its own interruption forever and the fourth would return 0 if
    // traps applied to it. The last one calls itself through the slot of the enclosing frame.
    for (const char* text : {
             "(fn 0 0 @x (_ branch @x))",
             "(fn 0 1 @x ($1 -LTHAN 1 2) (_ branch_if @x $1) (_ return 0))",
             "(fn 0 0 @x (_ set_trap @x) (_ aref 1 1) (_ return 0))",
             "(fn 0 0 (_ set_trap @h) @x (_ branch @x) @h (_ return 0))",
             "(fn 0 1 ($1 load (closure 0 0 (_ apply $1^1) (_ return 0))) (_ apply $1) (_ return "
             "0))",
         }) {
      Sink sink(3);
      Machine machine(&sink);
      EXPECT_EQ(show(machine.call(assemble(text, {}, shortcuts))), "error: interrupted") << text;

      // It sticks to this evaluator, whatever the host says now, and to no other.
      sink.patience = 1000;
      sLambda* quick = assemble("(fn 0 0 (_ return 1))");
      sAnyval* result;
      EXPECT_EQ(machine.evaluator.EvalLambda(quick, nullptr, &result), S_FALSE);
      EXPECT_EQ(show(result), "error: interrupted");
      EXPECT_EQ(show(Machine(&sink).call(quick)), "1");
    }
  }
  // That of an evaluator further in.
  expect_results({{"(fn 0 0 (_ set_trap @h) (_ quote %0) @h (_ return 0))", "error: interrupted"}},
                 {aError::mk(gc(), "interrupted")});
}

TEST(Interruption, TheHostIsPolledAboutEvery257Instructions) {
  for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
    // Each turn takes three instructions, so 8567 turns make 25701, and 25701 / 257 is about 100
    // polls. The patience of 1000 lies far above that, so the loop ends by itself.
    Sink sink(1000);
    Machine(&sink).call(
        assemble("(fn 0 2 @x ($1 -plus $1 1) ($2 -LTHAN $1 8567) (_ branch_if @x $2) (_ return 0))",
                 {}, shortcuts));
    EXPECT_NEAR(sink.polls, 100, 2);
  }
}

}  // namespace
}  // namespace rekon::test
