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
BENCHMARK_CAPTURE(Turn, built_in_call, "($4 -sqrt $3)");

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
