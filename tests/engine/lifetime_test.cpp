#include <gc/gc.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include "interfaces/built_ins.h"
#include "platform/com/activation.h"
#include "tests/engine/worksheet.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// One engine from its creation to its release, with a little work in between.
void live_once(IFunctionManager* functions) {
  Sink sink;
  const auto server = create_instance<IRekonServer2>(kEngineProgID);
  ASSERT_EQ(server->Initialize(0, 1, collector(), &sink, functions, nullptr), S_OK);
  RequestHandle x = kNoRequest, sum = kNoRequest;
  server->addAfter(kLastRequest, request("(-DEFINE x (-mkMatrix 1 2 1 2))"), &x);
  server->addAfter(kLastRequest, request("(-plus x x)"), &sum);
  sAnyval* value = nullptr;
  ASSERT_EQ(server->getValue(sum, &value), S_OK);
  EXPECT_EQ(show(value), "[2 4]");
  EXPECT_EQ(server->Unload(), S_OK);
}

// Whatever an engine takes, from the collector or from the C++ heap, it gives back when it is
// unloaded and released.
TEST(Engines, LeaveNothingBehind) {
  if (std::getenv("REKON_GC_STRESS") != nullptr) GTEST_SKIP() << "far too many collections";
  const auto functions = create_instance<IFunctionManager>(kFunctionManagerProgID);
  functions->LoadAllFunctions();
  auto memory_after = [&](int rounds) {
    while (rounds-- > 0) live_once(functions.get());
    GC_gcollect();
    return std::pair{GC_get_memory_use(), mallinfo2().uordblks};
  };
  const auto [collected, allocated] = memory_after(50);
  const auto [collected_later, allocated_later] = memory_after(1'000);
  EXPECT_LT(collected_later, collected + 1'000'000);
  EXPECT_LT(allocated_later, allocated + 1'000'000);
}

}  // namespace
}  // namespace rekon::test
