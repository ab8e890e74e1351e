// What the interpreter's own work costs, on byte code written by hand.
#include <benchmark/benchmark.h>

#include "platform/values/constructors.h"
#include "tests/fixtures/fixtures.h"
#include "tests/runtime/assembler.h"

namespace rekon::test {
namespace {

constexpr int kTurns = 100'000;

// Times one turn of a loop that counts in $3 and sums in $4, with a function in $5.
void Turn(benchmark::State& state, const std::string& body) {
  sLambda* loop =
      assemble("(fn 1 6 ($5 load (fn 1 1 (_ return $1))) ($2 iterator $1) ($3 FirstOf $2) @turn " +
               body + " ($3 iterate @turn $2) (_ return $4))");
  sAnyval* turns = aRange::mk(gc(), sComplexOne, make_number(gc(), 2), make_number(gc(), kTurns));
  Machine machine;
  while (state.KeepRunningBatch(kTurns)) {
    if (is<sError>(machine.call(loop, {turns}))) state.SkipWithError("the loop failed");
  }
}
BENCHMARK_CAPTURE(Turn, counted_loop, "($4 -plus $4 $3)");
BENCHMARK_CAPTURE(Turn, series, "($6 -mult $3 $3) ($6 -div 1 $6) ($4 -plus $4 $6)");
BENCHMARK_CAPTURE(Turn, lambda_call, "($4 apply $5 $3)");
BENCHMARK_CAPTURE(Turn, element_write, "($4 -set_aref1 $3 $4 0)");
BENCHMARK_CAPTURE(Turn, built_in_call, "($4 -sqrt $3)");

// With the unit checks that compiled code makes; the time is for one call.
void Recursion(benchmark::State& state) {
  constexpr int kCallsFor20 = 21'891;
  sLambda* fibonacci = assemble(R"((fn 1 2 ($2 load (closure 1 7
      ($2 -ValueOf $1)  ($3 -ExtractUnit $1)  (_ units -EqDims $3 %0)
      ($4 -LTHAN $2 2)  (_ branch_if_not @deeper $4)  (_ return $1)
      @deeper ($4 -sub $2 1)  ($4 apply $2^1 $4)  ($5 -ExtractUnit $4)  ($4 -ValueOf $4)
      ($6 -sub $2 2)  ($6 apply $2^1 $6)  ($7 -ExtractUnit $6)  ($6 -ValueOf $6)
      ($4 -plus $4 $6)  ($5 units -EqDims $5 $7)  ($4 -mkUnitedValue $5 $4)  (_ return $4)))
      ($1 apply $2 $1)  (_ return $1)))",
                                {sUnitZero});
  Machine machine;
  while (state.KeepRunningBatch(kCallsFor20)) {
    if (show(machine.call(fibonacci, {read("20")})) != "6765") state.SkipWithError("wrong result");
  }
}
BENCHMARK(Recursion);

void CallBack(benchmark::State& state) {
  sLambda* f = assemble("(fn 2 2 ($1 -plus $1 $2) (_ return $1))");
  Machine machine;
  sAnyval* result;
  for (auto _ : state) machine.evaluator.EvalLambda2(f, sComplexOne, sComplexOne, &result);
}
BENCHMARK(CallBack);

void MakeEvaluator(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Machine());
}
BENCHMARK(MakeEvaluator);

}  // namespace
}  // namespace rekon::test
