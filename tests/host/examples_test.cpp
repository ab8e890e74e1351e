// Every sheet in the folder EXAMPLES prints what its ";>" comments say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/host/process.h"

namespace rekon::test {
namespace {

// The same text, but for numbers within a relative tolerance.
bool agrees(const char* expected, const char* shown, double tolerance) {
  while (*expected != '\0') {
    if (std::isdigit(*expected) && std::isdigit(*shown)) {
      char *expected_end, *shown_end;
      // A sign is compared as a character like other text, so both numbers start at a digit and
      // `wanted` is never negative. An expected 0 therefore accepts only 0.
      const double wanted = std::strtod(expected, &expected_end);
      if (std::abs(std::strtod(shown, &shown_end) - wanted) > tolerance * wanted) return false;
      expected = expected_end;
      shown = shown_end;
    } else if (*expected++ != *shown++) {
      // A shown line that ends early fails here, as its closing NUL differs from the expected
      // character.
      return false;
    }
  }
  return *shown == '\0';
}

std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES)) {
    if (entry.path().extension() == ".sheet") names.push_back(entry.path().stem());
  }
  std::ranges::sort(names);
  return names;
}

using Example = testing::TestWithParam<std::string>;

TEST_P(Example, PrintsWhatItsCommentsSay) {
  const std::string path = EXAMPLES "/" + GetParam() + ".sheet";
  HostProcess host({path});
  std::ifstream sheet(path);
  bool has_error = false;
  for (std::string line; std::getline(sheet, line);) {
    const auto mark = line.find(";> ");
    if (mark == line.npos) continue;
    char* expected = &line[mark + 3];
    double tolerance = 1e-9;
    // After `;> ~1e-3 2: 5` numbers may be off by a thousandth, and the expected line is `2: 5`;
    // the increment skips the space behind the tolerance.
    if (*expected == '~') {
      tolerance = std::strtod(expected + 1, &expected);
      ++expected;
    }
    // The search starts at the mark, so that only an announced error, not the sheet's own code,
    // calls for status 1.
    has_error |= line.find(": error: ", mark) != line.npos;
    const std::string shown = host.read_line();
    EXPECT_PRED3(agrees, expected, shown.c_str(), tolerance);
  }
  // Output that no comment announces is left over here and fails the test.
  const Outcome rest = host.finish();
  EXPECT_EQ(rest.out + rest.err, "");
  EXPECT_EQ(rest.status, has_error ? 1 : 0);
}

// The stem itself names the test, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, Example, testing::ValuesIn(example_names()),
                         [](const auto& example) { return example.param; });

}  // namespace
}  // namespace rekon::test
