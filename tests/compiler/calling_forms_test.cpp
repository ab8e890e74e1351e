// How the calling form of a built-in function decides what it is given, and the unit of its result.
#include <gtest/gtest.h>

#include "tests/compiler/harness.h"

namespace rekon::test {
namespace {

struct FormCase {
  const char* form;
  std::string_view source;
  std::string_view expected;
  const char* hidden = nullptr;
};

// clang-format off

constexpr FormCase kCases[] = {
    {nullptr, "(probe len s)", "1 | 3 1"},
    {"-special_case", "(probe len m)", "1 m | 3 1"},
    {"-special_case", "(probe len s)", "error: incompatible units"},
    {"-DimsLikeDiv", "(probe len s)", "1 m s^-1 | 3 1"},
    {"-VDimless", "(probe 1 len)", "error: must be dimensionless"},
    {"(%lambda (a b) (-DimsLikeMult a a))", "(probe len s)", "1 m^2 | 3 1"},
    {"unit_(%lambda (a b) b)", "(probe len s)", "1 s | 3 1"},
    {"unit_uv_to_unit(%lambda (a b) (-DimsLikePower a b))", "(probe len 2)", "2 m^2 | 3 2"},
    {"unit_typed_value_to_unit(%lambda (a b) (-ExtractUnit a))", "(probe len s)", "1 | 3 1"},
    {"(%lambda (a) a)", "(probe s)", "3 s | 1 3", "len"},
    {"-DimsLikeMult", "((call (-lambda (k) probe)) len s)", "1 m s | 3 1"},
    {"-DimsLikeMult", "(-vectorize (probe (-mult v m) s))", "[1; 1; 1] m s | 1 1 2 1 3 1"},

    {"valcall", "(-plus (probe len five) 1)", "6 | 3 m 5"},
    {"typed_uv_to_value", "(-plus (probe len five) 1)", "6 | 3 m 5"},
    {"typed_uvcall", "(-mult (probe s len) len)", "9 m^2 | 1 s 3 m"},
    {"typed_uv_to_uv", "(-plus (probe s len) 1)", "error: incompatible units | 1 s 3 m"},
    {"inline_uvcall(%lambda (a b) (-div a b))", "(probe len s)", "3 m s^-1"},
    {"inline_(%lambda (a b) (if a (-return b) 0))", "(-mult (probe five s) 2)", "2 s"},
    {"inline_(%lambda (a b) a)", "(probe 1)", "error: too few arguments"},
    {"inline_rows", "(probe v)", "3"},

    {"typed_", "(probe 1 2)", "error: up"},
    {"typed_nonsense", "(probe 1 2)", "error: up"},
    {"no-such-function", "(probe 1 2)", "error: up"},
    {"unit_-special_case", "(probe 1 2)", "error: up"},
    {"unit_", "(probe 1 2)", "error: up"},
    {"inline_uvcall 7", "(probe 1 2)", "error: up"},
    {"(-plus 1 2)", "(probe 1 2)", "error: up"},
    {"(%lambda (a) a)", "(probe 1 2)", "error: too many arguments"},
};

// clang-format on

TEST(CallingForms, DecideHowACallIsCompiled) {
  for (const auto& [form, source, expected, hidden] : kCases) {
    SCOPED_TRACE(form != nullptr ? form : "no form");
    set_probe(form, hidden);
    expect_results({{source, expected}});
  }
}

}  // namespace
}  // namespace rekon::test
