// The functions whose value changes from call to call: random numbers and the clock.
#include <chrono>
#include <cstdint>

#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"

namespace rekon {
namespace {

// Uniform in [0, 1). The seed is the whole state: it takes an odd step, so it goes through all 2^32
// values, and the SplitMix64 finaliser scrambles it.
double next_random(IUfxToCore& core) {
  int seed = 0;
  core.GetSeed(&seed);
  const std::uint32_t state = static_cast<std::uint32_t>(seed) + 0x9E3779B9;
  core.SetSeed(static_cast<int>(state));
  std::uint64_t bits = state + 0x9E3779B97F4A7C15;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
  bits ^= bits >> 31;
  return static_cast<double>(bits >> 11) * 0x1p-53;
}

sAnyval* rnd(UfxCallContext* context, sAnyval* bound) {
  const double scale = real_of(bound);
  sComplex* number = make_number(context->gc, scale * next_random(evaluator(context)));
  return quantity(context->gc, number, unit_part(bound));
}

// The argument only gives the call something to depend on.
sAnyval* seconds_now(UfxCallContext* context, sAnyval*) {
  const std::chrono::duration<double> now = std::chrono::system_clock::now().time_since_epoch();
  return make_number(context->gc, now.count());
}

}  // namespace

Rows chance_rows() {
  static const UfxRow rows[] = {
      {"rnd", guarded<rnd>, 0, "-special_case"},
      {"time", guarded<seconds_now>, kFunctionBorrows | kFunctionIgnoresVectorize},
  };
  return rows;
}

}  // namespace rekon
