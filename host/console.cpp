#include "host/console.h"

#include <csignal>
#include <cstdio>

namespace rekon {
namespace {

volatile std::sig_atomic_t interrupt_seen = 0;

}  // namespace

Console::Console() {
  struct sigaction action {};
  // Only a flag is set, so the handler is safe at any moment. It stays in place: a further Ctrl-C,
  // which arrives as soon as a user grows impatient, must not end the process before it has
  // written what it computed.
  action.sa_handler = [](int) { interrupt_seen = 1; };
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool Console::interrupted() const { return interrupt_seen != 0; }

HRESULT Console::FContinue() {
  if (unflushed_) flush();  // Finished lines do not wait behind a long computation.
  return interrupted() ? S_FALSE : S_OK;
}

void Console::write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  unflushed_ = true;
}

bool Console::flush() {
  unflushed_ = false;
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace rekon
