// A worksheet far longer than the machine stack is deep, driven through the server alone.
#include <string>

#include "tests/engine/worksheet.h"

namespace rekon::test {
namespace {

using testing::AnyOf;

class LongSheet : public Worksheet {
 protected:
  static constexpr int kLength = 100'000;

  static std::string name(int k) { return "x" + std::to_string(k); }

  // Each definition adds one to the one above it; the last region shows the end of the chain.
  void SetUp() override {
    if (std::getenv("REKON_GC_STRESS") != nullptr) GTEST_SKIP() << "far too many collections";
    head = add("(-DEFINE x0 1)");
    for (int k = 1; k < kLength; ++k) {
      definitions.push_back(
          add(("(-DEFINE " + name(k) + " (-plus " + name(k - 1) + " 1))").c_str()));
    }
    shown = add(name(kLength - 1).c_str());
  }

  RequestHandle head = kNoRequest;
  Handles definitions;
  RequestHandle shown = kNoRequest;
};

TEST_F(LongSheet, IsComputedFromItsEndAndInvalidatedFromItsHead) {
  // Asked for first, the end may find too little stack; such an answer is not kept.
  EXPECT_THAT(value(shown), AnyOf("100000", "error: stack overflow"));
  for (const RequestHandle h : definitions) value(h);
  EXPECT_EQ(value(shown), "100000");

  sink.events.clear();
  update(head, "(-DEFINE x0 2)");
  // Each region below the head hears of it once for the old definition and once for the new.
  EXPECT_EQ(sink.take(kStatusStale).size(), 2u * kLength);
  sink.events.clear();
  EXPECT_EQ(value(shown), "100001");
  // The new head is compiled, with a call of its own, and evaluated. Below it only the values are
  // computed again: one evaluation for each region, and no compilation.
  EXPECT_EQ(sink.take(Sink::kEvaluating).size(), std::size_t{kLength} + 2);
}

}  // namespace
}  // namespace rekon::test
