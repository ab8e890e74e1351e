// rekon SHEET: stands in for the worksheet application.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/worksheet.h"
#include "platform/values/reader.h"

namespace rekon {
namespace {

enum ExitStatus { kSuccess = 0, kErrorPrinted = 1, kRefused = 2, kInterrupted = 130 };

constexpr char kUsage[] = "usage: rekon SHEET\n";

constexpr char kHelp[] = R"(
Computes a worksheet. A sheet is a sequence of forms: lists (a b), pairs (a . b), numbers, "texts"
and names; a comment runs from ; to the end of its line. Each form is a region, numbered from 1,
such as (-DEFINE x (-mult 2 m)) or (-EVAL x), unless it is one of these directives:

  (@update N REGION)  replaces region N
  (@before N REGION)  puts a new region, with the next number, above region N
  (@remove N)         removes region N
  (@unit N EXPR)      shows region N in that unit; -PLACEHOLDER takes the unit away
  (@set NAME VALUE)   TOL, CTOL, ORIGIN, SEED, or UNITS with SI, MKS, CGS, USCUST or NONE
  (@value N)          prints region N, stale or not
  (@show)             prints every stale region, top to bottom, and then --

The end of the file prints the stale regions too. An -EVAL region prints as `N: VALUE`, and any
region that fails as `N: error: TEXT (LINE:COLUMN)`.

Exit status: 0; 1 when an error was printed; 2 for bad usage, a sheet that cannot be read or a bad
directive; 130 after Ctrl-C. docs/sheets.md has the whole language.
)";

// On failure errno says why.
std::optional<std::string> read_file(const char* path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return std::nullopt;
  std::string text;
  std::error_code no_size;
  if (const auto size = std::filesystem::file_size(path, no_size); !no_size) text.reserve(size);
  char block[1 << 14];
  while (const std::size_t size = std::fread(block, 1, sizeof block, file.get())) {
    text.append(block, size);
    if (std::memchr(block, '\0', size) != nullptr) break;  // No sheet, and perhaps without an end.
  }
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return text;
}

ExitStatus run(const char* path) {
  const auto text = read_file(path);
  if (!text) throw ReadError{std::strerror(errno), {1, 1}};

  Console console;
  Components components(&console);
  Worksheet worksheet(components, console, LineIndex(*text), check_script(components.gc(), *text),
                      std::filesystem::absolute(path).lexically_normal().parent_path());
  run_script(components.gc(), *text, [&](const Step& step) {
    if (console.interrupted()) return false;
    worksheet.take(step);
    return true;
  });
  worksheet.show_stale();

  if (!console.flush()) throw std::runtime_error("cannot write the output");
  if (console.interrupted()) return kInterrupted;
  return worksheet.printed_an_error() ? kErrorPrinted : kSuccess;
}

}  // namespace
}  // namespace rekon

int main(int argc, char** argv) {
  using namespace rekon;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("%s%s", kUsage, kHelp);
    return kSuccess;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "%s       rekon --help\n", kUsage);
    return kRefused;
  }
  try {
    return run(argv[1]);
  } catch (const ReadError& error) {
    std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], error.place.line, error.place.column,
                 error.what);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rekon: %s\n", error.what());
  }
  return kRefused;
}
