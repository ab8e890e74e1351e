// What compiling costs. It should grow about as the program does: the program of 2,000
// statements, with its 200 loops, should take at most about 15 times as long as the one of 200.
#include <benchmark/benchmark.h>

#include <string>

#include "interfaces/instruction.h"
#include "tests/compiler/harness.h"

namespace rekon::test {
namespace {

// A loop for every ten statements, over a few variables that run through the whole program.
std::string program(int statements) {
  std::string text = "(-sequence ((-localassign a v) (-localassign x five) (-localassign d len)";
  for (int i = 0; i < statements / 10; ++i) {
    const std::string t = "t" + std::to_string(i), n = std::to_string(i + 2);
    text += "(-localassign " + t + " (-plus x " + n + ")) (-localassign y (-mult " + t + " five))" +
            "(-for k (-range 0 2) (-sequence ((-localassign z (-mult y " + t + "))" +
            "  (-localassign (-SUBSCRIPT a (k)) (-plus (-SUBSCRIPT a (k)) z))" +
            "  (-localassign d (-plus d (-mult k len)))" + "  (-ifblock ((-BREAK . (-GTHAN z " + n +
            "))) -NA)" + "  (-localassign x (-div (-plus x k) " + n + ")))))" +
            "(-localassign y (if (-LTHAN x y) x y)) (-localassign x (-sub y (-SUBSCRIPT a (0))))";
  }
  return text + "(-mult x d)))";
}

void Compile(benchmark::State& state, const std::string& source) {
  for (auto _ : state) {
    if (!is<sAnyvalVec>(compile(source)->_body)) state.SkipWithError("it does not compile");
  }
}
BENCHMARK_CAPTURE(Compile, formula, "(-plus (-mult five 1.5) 1)");
BENCHMARK_CAPTURE(Compile, 200_statements, program(200))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compile, 2000_statements, program(2000))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rekon::test
