#include "support/debug.h"

#include <gtest/gtest.h>

namespace rekon::test {
namespace {

TEST(DebugStream, EmitsWholeLinesToTheChosenSink) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  debug_stream() << "one " << 1 << "\ntwo" << std::flush;
  set_debug_sink(0);
  debug_stream() << " 2\nunfinished" << std::flush;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "two 2\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one 1\n");
}

TEST(DebugHook, GivesUpAfterTenAttemptsToConnect) {
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(FAILED(debug_hook().NotifyCreation("object")));
  EXPECT_EQ(debug_hook().NotifyDestruction("object"), S_OK);
}

}  // namespace
}  // namespace rekon::test
