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

// Times one call of a recursive function, whose code is in $2 of the outer frame.
void Recursion(benchmark::State& state, const std::string& code) {
  constexpr int kCallsFor20 = 21'891;
  sLambda* fibonacci =
      assemble("(fn 1 2 ($2 load " + code + ") ($1 apply $2 $1) (_ return $1))", {sUnitZero});
  Machine machine;
  while (state.KeepRunningBatch(kCallsFor20)) {
    if (show(machine.call(fibonacci, {read("20")})) != "6765") state.SkipWithError("wrong result");
  }
}
// As the compiler makes it where the unit of each result is unknown, with its checks and splits.
BENCHMARK_CAPTURE(Recursion, splitting_results, R"((closure 1 8
    ($2 -ExtractUnit $1)  ($3 -ValueOf $1)  (_ Dimless1 $2 1)
    ($2 -LTHAN $3 2)  (_ branch_if_not @deeper $2)  ($4 quote %0)  ($5 load $3)  (_ branch @join)
    @deeper ($2 -sub $3 1)  ($2 apply $2^1 $2)  ($6 -ExtractUnit $2)  ($2 -ValueOf $2)
    ($7 -sub $3 2)  ($7 apply $2^1 $7)  ($8 -ExtractUnit $7)  ($7 -ValueOf $7)
    ($4 units -EqDims $6 $8)  ($5 -plus $2 $7)
    @join ($7 -mkUnitedValue $4 $5)  (_ return $7)))");
// As the compiler makes it where every result is known to be dimensionless: only the argument is
// checked.
BENCHMARK_CAPTURE(Recursion, dimensionless, R"((closure 1 4
    ($2 -ExtractUnit $1)  ($3 -ValueOf $1)  (_ Dimless1 $2 1)
    ($2 -LTHAN $3 2)  (_ branch_if_not @deeper $2)  (_ return $3)
    @deeper ($2 -sub $3 1)  ($2 apply $2^1 $2)  ($4 -sub $3 2)  ($4 apply $2^1 $4)
    ($4 -plus $2 $4)  (_ return $4)))");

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
