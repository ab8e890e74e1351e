// Runs the host program as a user would.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace rekon::test {

struct Outcome {
  int status;  // The exit status, or minus the signal that ended it.
  std::string out;
  std::string err;
};

class HostProcess {
 public:
  // `input` can be read as the file /dev/stdin.
  explicit HostProcess(std::vector<std::string> arguments, const std::string& input = "");
  HostProcess(const HostProcess&) = delete;

  // Waits for the next line of output.
  std::string read_line();
  // Sends SIGINT `times` times, in quick succession as an impatient user would.
  void interrupt(int times = 1);
  // Waits for the end, which every process must be given.
  Outcome finish();

 private:
  int id_;
  std::FILE* out_;
  std::FILE* err_;
};

inline Outcome run_sheet(const std::string& text) {
  return HostProcess({"/dev/stdin"}, text).finish();
}

}  // namespace rekon::test
