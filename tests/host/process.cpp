/*
 * Starts the host program as a child process whose input and error output are temporary files and
 * whose standard output is a pipe, so that a test can read lines while the program is still
 * running. The constructor launches it, read_line and interrupt may follow in any order, and
 * finish comes last and once, since it reaps the child and closes both streams.
 */
#include "tests/host/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace rekon::test {
namespace {

// The stop character is consumed but not returned; with EOF as `stop` the rest of the file is
// read.
std::string read_until(std::FILE* file, int stop) {
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF && c != stop;) text += static_cast<char>(c);
  return text;
}

}  // namespace

HostProcess::HostProcess(std::vector<std::string> arguments, const std::string& input)
    : err_(std::tmpfile()) {
  std::FILE* in = std::tmpfile();
  int ends[2];
  if (in == nullptr || err_ == nullptr || pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("no files for the host program");
  }
  std::fwrite(input.data(), 1, input.size(), in);
  // Rewinding also flushes the text to the file, and the child shares the file offset, so it reads
  // from the start.
  std::rewind(in);

  arguments.insert(arguments.begin(), HOST_PROGRAM);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  id_ = fork();
  if (id_ < 0) throw std::runtime_error("cannot start the host program");
  if (id_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // An endless sheet must not outlive a failed test.
    dup2(fileno(in), STDIN_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    dup2(fileno(err_), STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::fclose(in);
  // While the parent held a writing end, reading to the end of the output would never finish.
  close(ends[1]);
  out_ = fdopen(ends[0], "r");
}

std::string HostProcess::read_line() { return read_until(out_, '\n'); }

void HostProcess::interrupt(int times) {
  for (int k = 0; k < times; ++k) {
    // Some go at once and some a millisecond later, after the first has surely been handled.
    if (k % 2 == 0 && k > 0) usleep(1000);
    kill(id_, SIGINT);
  }
}

Outcome HostProcess::finish() {
  // Reading comes before waiting, as a child blocked on a full pipe would never exit.
  const std::string out = read_until(out_, EOF);
  int status;
  waitpid(id_, &status, 0);
  std::rewind(err_);
  const std::string err = read_until(err_, EOF);
  std::fclose(out_);
  std::fclose(err_);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), out, err};
}

}  // namespace rekon::test
