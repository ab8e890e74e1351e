/*
 * Checks the debugging output, the hook and the stored settings through what they write or return.
 * The output and the hook keep state between calls, so the order of the calls matters.
 */
#include "support/debug.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/scratch.h"

namespace rekon::test {
namespace {

TEST(DebugStream, EmitsWholeLinesToTheChosenSink) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // A flush does not send out an unfinished line. "two" waits, goes to the sink in force when its
  // line ends, and "unfinished" appears in neither.
  debug_stream() << "one " << 1 << "\ntwo" << std::flush;
  set_debug_sink(0);
  debug_stream() << " 2\nunfinished" << std::flush;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "two 2\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one 1\n");
}

TEST(DebugHook, GivesUpAfterTenAttemptsToConnect) {
  // The ten failures count for the hook as a whole, so a different notification then succeeds at
  // once.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(FAILED(debug_hook().NotifyCreation("object")));
  EXPECT_EQ(debug_hook().NotifyDestruction("object"), S_OK);
}

TEST(Settings, AreTheUsersUnderTheApplicationsKey) {
  const ScratchVariable config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(read_registry_dword("Preferences", "DebuggingOutput", 1), 1u);
  EXPECT_EQ(read_registry_dword("Preferences", "DEBUGCompilerOutputDump", 0), 0u);

  std::filesystem::create_directory(config.folder() / "rekon");
  std::ofstream(config.folder() / "rekon/settings")
      << "[Software\\Brenlow\\Orvale]\nDEBUGCompilerOutputDump = 5\n"
         "[Software\\Brenlow\\Orvale\\Preferences]\nDebuggingOutput = 0\n";
  EXPECT_EQ(read_registry_dword("Preferences", "DebuggingOutput", 1), 0u);
  // The value 5 stands under the parent key, so a lookup in the subkey must not inherit it and
  // gives the default.
  EXPECT_EQ(read_registry_dword("Preferences", "DEBUGCompilerOutputDump", 0), 0u);
}

}  // namespace
}  // namespace rekon::test
