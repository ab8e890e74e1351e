// rekon SHEET: stands in for the worksheet application.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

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

// The text of a sheet, in pages of its own. A run reads it from the top down, once it has been
// checked, and gives back the pages that it has passed, which a long sheet would otherwise hold for
// the whole run.
class SheetText {
 public:
  SheetText() = default;
  SheetText(const SheetText&) = delete;
  SheetText& operator=(const SheetText&) = delete;
  ~SheetText() {
    if (pages_ != nullptr) munmap(pages_, capacity_);
  }

  // False when it cannot be read, and errno says why.
  bool read(const char* path) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return false;
    std::error_code no_size;
    const auto expected = std::filesystem::file_size(path, no_size);
    reserve(no_size ? 0 : expected);
    while (true) {
      if (capacity_ - size_ < kBlock) reserve(2 * capacity_);
      const std::size_t size = std::fread(pages_ + size_, 1, kBlock, file.get());
      if (size == 0) break;
      const bool has_nul = std::memchr(pages_ + size_, '\0', size) != nullptr;
      size_ += size;
      if (has_nul) break;  // No sheet, and perhaps without an end.
    }
    return std::ferror(file.get()) == 0;
  }

  std::string_view view() const { return {pages_, size_}; }

  // Nothing before `offset` is read again.
  void pass(std::size_t offset) {
    const std::size_t end = offset / kGiveBack * kGiveBack;
    if (end <= given_back_) return;
    // A failure only keeps the pages.
    madvise(pages_ + given_back_, end - given_back_, MADV_DONTNEED);
    given_back_ = end;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 14;
  // Pages go back in steps of this many bytes, a whole number of pages of any size in use.
  static constexpr std::size_t kGiveBack = 1 << 16;

  // Room for at least `capacity` bytes, and a block beyond them, with what has been read kept.
  // Throws std::bad_alloc when there is none.
  void reserve(std::size_t capacity) {
    capacity = std::max(capacity, kBlock) + kBlock;
    if (capacity <= capacity_) return;
    void* pages =
        mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    if (pages_ != nullptr) {
      std::memcpy(pages, pages_, size_);
      munmap(pages_, capacity_);
    }
    pages_ = static_cast<char*>(pages);
    capacity_ = capacity;
  }

  char* pages_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t given_back_ = 0;
};

ExitStatus run(const char* path) {
  SheetText sheet;
  if (!sheet.read(path)) throw ReadError{std::strerror(errno), {1, 1}};
  const std::string_view text = sheet.view();

  Console console;
  Components components(&console);
  Worksheet worksheet(components, console, LineIndex(text), check_script(components.gc(), text),
                      std::filesystem::absolute(path).lexically_normal().parent_path());
  run_script(components.gc(), text, worksheet.lines(), [&](const Step& step) {
    if (console.interrupted()) return false;
    worksheet.take(step);
    sheet.pass(step.end);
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
