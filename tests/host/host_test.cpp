/*
 * Runs whole sheets through the host program and compares its standard output, standard error and
 * exit status with what is expected. Most tests go through expect_output, which gives each sheet a
 * process of its own; those that send signals hold a HostProcess, read its first line and only
 * then interrupt it. In the expected text a region's line starts with the region's number, and
 * `--` is what (@show) prints after the regions that were stale. The status is 0 for success, 1
 * for a failed region, 2 for a refused sheet or command line and 130 for an interrupted run.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/host/process.h"

namespace rekon::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct Case {
  std::string sheet;
  std::string printed;
};

void expect_output(std::initializer_list<Case> cases) {
  for (const auto& [sheet, printed] : cases) {
    // Some sheets run to thousands of forms, so a failure quotes just the start.
    SCOPED_TRACE(sheet.substr(0, 200));
    const Outcome outcome = run_sheet(sheet);
    EXPECT_EQ(outcome.out, printed);
    EXPECT_EQ(outcome.err, "");
    // The word "error" anywhere in the expected text calls for status 1, so a sheet that prints it
    // as part of an ordinary value cannot be checked here.
    EXPECT_EQ(outcome.status, printed.find("error") != printed.npos ? 1 : 0);
  }
}

// Definitions, bare names, empty lists and plain numbers print nothing, but a definition still
// takes a number: after one, the first -EVAL is region 2. A line break inside a string is shown as
// \n, which keeps the value on one line.
TEST(Host, PrintsEachKindOfValueOnOneLine) {
  expect_output({
      {"", ""},
      {"(-EVAL (-plus 0.1 0.2)) (-EVAL -0.0) (-EVAL 1e300) (-EVAL 2i)",
       "1: 0.30000000000000004\n2: 0\n3: 1e300\n4: 0+2i\n"},
      {"(-EVAL (-mult (-mkMatrix 2 2 1 2 3 (-sub 0.5 1i)) m))", "1: [1 2; 3 0.5-1i] m\n"},
      {"(-EVAL (-mkMatrix 1 2 (-mkMatrix 2 1 1 2) \"a\\\"\nb\"))", "1: [[1; 2] \"a\\\"\\nb\"]\n"},
      {"(-EVAL (-div (-mult kg (-sqrt m)) (-mult s A)))", "1: 1 kg m^0.5 s^-1 A^-1\n"},
      {"(-DEFINE f (-lambda (x) x)) (-EVAL f) f () 3", "2: <function>\n"},
      {"(-DEFINE x\n  (-plus 1 nowhere))", "1: error: undefined variable (2:12)\n"},
  });
}

TEST(Host, ShowsEachNumberInItsShortestText) {
  // The exponent form starts below 0.0001 and at 1e16: 0.0001 and 9999999999999998 are written
  // out, 9.5e-5 and 1e16 are not. The same holds for each part of a complex number and each
  // element of an array.
  const std::pair<std::string, std::string> cases[] = {
      {"0.0001", "0.0001"},
      {"-0.00015", "-0.00015"},
      {"9.5e-5", "9.5e-5"},
      {"-1e-5", "-1e-5"},
      {"5e-324", "5e-324"},
      {"(-div 1 3)", "0.3333333333333333"},
      {"3000", "3000"},
      {"-2.5e6", "-2500000"},
      {"123456.789", "123456.789"},
      {"9999999999999998", "9999999999999998"},
      {"1e16", "1e16"},
      {"-1.5e21", "-1.5e21"},
      {"1.7976931348623157e308", "1.7976931348623157e308"},
      {"(-sub 1e-5 (-mult 2.5e-5 1i))", "1e-5-2.5e-5i"},
      {"(-mult 1e21 1i)", "0+1e21i"},
      {"(-mkMatrix 1 3 1e-7 -1e20 (-mult 0.001 1i))", "[1e-7 -1e20 0+0.001i]"},
      {"(-mult 1e-6 (-better_POWER m 2))", "1e-6 m^2"},
  };
  // One sheet holds all the numbers, one region each, so the expected region number is simply the
  // position in the table.
  std::string sheet, printed;
  int region = 0;
  for (const auto& [number, shown] : cases) {
    sheet += "(-EVAL " + number + ")\n";
    printed += std::to_string(++region) + ": " + shown + "\n";
  }
  expect_output({{sheet, printed}});
}

TEST(Host, PlacesAnErrorAtTheOperationThatFailed) {
  expect_output({
      {"(-DEFINE f (-lambda (x) (-div 1 x)))\n(-DEFINE g (-lambda (x) (-plus 1 (f x))))\n"
       "(-EVAL (g 0))\n(-EVAL (SmartInteg g 0 0))\n(-EVAL (g (-onerror (f 1) (f 0)) 2))",
       "3: error: singularity (1:25)\n4: error: singularity (1:25)\n"
       "5: error: too many arguments (5:8)\n"},
      {"(-EVAL (-sum_op (-range (-EQUALS k 1) 0) k))", "1: error: empty iterator (1:8)\n"},
      {"(-EVAL (-sum_op (-range (-EQUALS k 1) 3 m) k))", "1: error: incompatible units (1:17)\n"},
  });
}

TEST(Host, ShowsThePointsOfEachKindOfPlot) {
  const auto plot = [](const std::string& x, const std::string& y) {
    return "(-DEFINE i (-range 1 2)) (-DEFINE v (-mkMatrix 2 1 3 4))\n(-EVAL (-plot (" + x +
           ") 0 (" + y + ") 5 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0))";
  };
  // A name without a definition is sampled at 101 points: the first value and 100 more. As both
  // limits are 5, all of them are equal, and x squared gives 25 throughout.
  const auto samples = [](const std::string& value) {
    std::string column = "[" + value;
    for (int k = 0; k < 100; ++k) column += "; " + value;
    return column + "]";
  };
  expect_output({
      {plot("v i", "v (-mult i m)"), "3: (([3; 4] . [3; 4]) ([1; 2] . [1; 2] m))\n"},
      {plot("x", "(-mult x x)"), "3: ((" + samples("5") + " . " + samples("25") + "))\n"},
      {plot("x", "7"), "3: ((" + samples("5") + " . " + samples("7") + "))\n"},
      {plot("x", "(-NEG y)"), "3: error: undefined (2:22)\n"},
      {plot("x", "i"), "3: error: must be scalar or array (2:8)\n"},
  });
}

// Regions are shown in sheet order, whatever their numbers. In the first case the insertions turn
// 1 2 into 3 1 2, then 3 1 4 2, then 5 3 1 4 2; removing 1 and putting 6 before 4 leaves 5 3 6 4
// 2. A (@show) with nothing stale prints only `--`, and (@value N) brings just that region up to
// date, so a later (@show) does not repeat it.
TEST(Host, ShowsStaleRegionsFromTopToBottom) {
  expect_output({
      {"(-EVAL 1) (-EVAL 2) (@before 1 (-EVAL 3)) (@before 2 (-EVAL 4)) (@before 3 (-EVAL 5))"
       "(@remove 1) (@before 4 (-EVAL 6))",
       "5: 5\n3: 3\n6: 6\n4: 4\n2: 2\n"},
      {"(-DEFINE x 1) (-EVAL x) (-EVAL 7) (@show) (@show) (@update 1 (-DEFINE x 2))",
       "2: 1\n3: 7\n--\n--\n2: 2\n"},
      {"(-EVAL 1) (-EVAL 2) (@value 2) (@value 2) (@show)", "2: 2\n2: 2\n1: 1\n--\n"},
      {"(-EVAL 1) (-DEFINE x 2) (@update 1 (-DEFINE x 1)) (@update 2 (-EVAL x))", "2: 1\n"},
      // The handle of the removed region is given out again.
      {"(-DEFINE x 1) (-EVAL 0) (@remove 2) (-EVAL x) (@show) (@update 1 (-DEFINE x 2))",
       "3: 1\n--\n3: 2\n"},
  });
}

// The value is divided by the chosen unit and what is left over follows in base units: 3000 m/s in
// units of 1e3 m gives 3, with s^-1 remaining. The unit is echoed as source text, less its comment
// and line break. -PLACEHOLDER returns to the default, and a unit chosen for a string changes
// nothing.
TEST(Host, ShowsAChosenUnitAsItIsWritten) {
  expect_output({
      {"(-EVAL (-div (-mult 3000 m) s)) (@unit 1 (-mult 1e3 m) ) (@show) (@unit 1 (-div m ; per\n "
       "s))"
       "(@show) (@unit 1 -PLACEHOLDER)",
       "1: 3 (-mult 1e3 m) s^-1\n--\n1: 3000 (-div m s)\n--\n1: 3000 m s^-1\n"},
      {"(-EVAL \"text\") (@unit 1 m)", "1: \"text\"\n"},
  });
}

// A changed setting makes only the regions that depend on it stale: after the three settings
// region 1 is shown again, while region 2, which reads CWD, is not.
TEST(Host, PassesSettingsOn) {
  expect_output({
      {"(-EVAL (-mkMatrix 1 5 TOL CTOL ORIGIN PRNCOLWIDTH PRNPRECISION)) (-EVAL CWD) (@show)"
       "(@set TOL 0.5) (@set CTOL 0.25) (@set ORIGIN -1)",
       "1: [0.001 0.001 0 8 4]\n2: \"/dev\"\n--\n1: [0.5 0.25 -1 8 4]\n"},
      {"(-EVAL m) (@show) (@set UNITS CGS)", "1: 1 m\n--\n1: 100 cm\n"},
  });
  const auto drawn = [](std::string seed) {
    return run_sheet("(@set SEED " + seed + ") (-EVAL (rnd 1))").out;
  };
  EXPECT_EQ(drawn("5"), drawn("5"));
  EXPECT_NE(drawn("5"), drawn("6"));
}

// A region that cannot be read becomes a failed region with a number of its own, so its neighbours
// keep theirs and a later update can replace it. The same depth inside a directive refuses the
// sheet as a whole, with the complaint on standard error.
TEST(Host, ARegionTooDeepToReadFailsAlone) {
  const std::string deep = std::string(20'000, '(') + std::string(20'000, ')');
  expect_output({{"(-EVAL 1)\n (-EVAL " + deep + ") (-EVAL 3) (@show) (@update 2 (-EVAL 2))",
                  "1: 1\n2: error: nested too deeply (2:2)\n3: 3\n--\n2: 2\n"}});
  EXPECT_EQ(run_sheet("1 (@update 1 " + deep + ")").err, "/dev/stdin:1:3: nested too deeply\n");
}

std::string repeated(const std::string& text, int count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

// Each sheet gets a final (-EVAL 42), which must still be computed after the failure. The case
// with 90,000 elements lies within the limits and must succeed. In the last one, building 300,000
// nested arrays works; it is showing and comparing them that runs out of stack.
TEST(Host, ARegionBeyondALimitFailsAlone) {
  const Case cases[] = {
      {"(-DEFINE (-SUBSCRIPT a (1e12)) 1)", "error: index out of bounds"},
      {"(-DEFINE (-SUBSCRIPT a (1e5 1e5)) 1)", "memory"},
      {"(-DEFINE k (-range 0 1e300)) (-EVAL k)", "error: range too long"},
      {"(-EVAL (-SUBSCRIPT (-mkMatrix 300 300" + repeated(" 7", 90'000) + ") (299 299)))",
       "1: 7\n"},
      {"(-DEFINE a (-sequence ((-localassign b 1) (-for k (-range 1 3e5) (-localassign b "
       "(-mkMatrix 1 1 b)))))) (-EVAL a) (-EVAL (-EQUALS a a))",
       "2: error: stack overflow\n3: error: stack overflow"},
  };
  for (const auto& [sheet, printed] : cases) {
    const Outcome outcome = run_sheet(sheet + "(-EVAL 42)");
    EXPECT_THAT(outcome.out, HasSubstr(printed));
    EXPECT_THAT(outcome.out, testing::EndsWith(": 42\n"));
  }
}

// The valid first line would print `1: 1` if anything were computed, so the empty output shows
// that the whole sheet is checked beforehand. The check follows the effect of earlier directives:
// the second (@remove 1) fails, at column 13, because the first has already taken the region away.
TEST(Host, RefusesABadSheetBeforeComputingAnything) {
  const Case cases[] = {
      {"(-EVAL", "2:1: a list is not closed"},
      {"  (@print)", "2:3: unknown directive"},
      {"(@show 1)", "2:1: expected (@show)"},
      {"(@update 1)", "2:1: expected (@update N REGION)"},
      {"(@before 1 (@show))", "2:1: expected (@before N REGION)"},
      {"(@value 0)", "2:1: no such region"},
      {"(@value 2)", "2:1: no such region"},
      {"(@value 1.5)", "2:1: no such region"},
      {"(@unit x m)", "2:1: no such region"},
      {"(@remove 1) (@remove 1)", "2:13: no such region"},
      {"(@set PI 3)", "2:1: expected TOL, CTOL, ORIGIN, SEED or UNITS"},
      {"(@set TOL 1i)", "2:1: expected a real number"},
      {"(@set ORIGIN 1e10)", "2:1: expected an integer"},
      {"(@set UNITS 4)", "2:1: expected SI, MKS, CGS, USCUST or NONE"},
  };
  for (const auto& [sheet, complaint] : cases) {
    const Outcome outcome = run_sheet("(-EVAL 1) (@show)\n" + sheet);
    EXPECT_EQ(outcome.err, "/dev/stdin:" + complaint + "\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.status, 2);
  }
}

TEST(Host, ExplainsItsUsage) {
  const Outcome help = HostProcess({"--help"}).finish();
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("(@update N REGION)"));

  // /dev/zero has no end, so the host must give up at the first NUL instead of reading the whole
  // file first.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "usage:"},
      {{"a", "b"}, "usage:"},
      {{"--verbose"}, "usage:"},
      {{"/no/such.sheet"}, "/no/such.sheet:1:1: No such file"},
      {{"/"}, "/:1:1: Is a directory"},
      {{"/dev/zero"}, "/dev/zero:1:1: a NUL character"},
  };
  for (const auto& [arguments, complaint] : cases) {
    const Outcome outcome = HostProcess(arguments).finish();
    EXPECT_THAT(outcome.err, StartsWith(complaint));
    EXPECT_EQ(outcome.status, 2);
  }
}

TEST(Host, CtrlCStopsAnEndlessComputation) {
  // In the blocks the loop is endless only away from the start, once the solver is under way.
  for (const std::string endless :
       {"(-EVAL (-while 1 (rnd 1)))", "(-EVAL (-while 1 (-onerror 0 (-while 1 1))))",
        // The value of a built-in name, such as A, is known to the compiler.
        "(-DEFINE (-SUBSCRIPT A (999 999)) 1) (-EVAL (-better_POWER A 1e9))",
        // Little memory, but 2^60 numbers to divide and to print.
        "(-EVAL (-sequence ((-localassign a 1) (-for k (-range 1 60) (-localassign a (-mkMatrix 2 "
        "1 a a)))))) (@unit 2 2)",
        "(-DEFINE x 0) Given (-EQUALS (if x (-while 1 1) 0) 5) (-EVAL (Find TOL CTOL 0 x))",
        "Given (-EQUALS (y' t) (if t (-while 1 1) 0)) (-EQUALS (y 0) 1)"
        "(-EVAL (ODESolve TOL 0 t 1))"}) {
    HostProcess host({"/dev/stdin"}, "(-EVAL 1)" + endless + "(-EVAL 3) (@show)");
    EXPECT_EQ(host.read_line(), "1: 1");  // Written while the rest is being computed.
    host.interrupt();
    const Outcome outcome = host.finish();
    EXPECT_THAT(outcome.out, HasSubstr(": error: interrupted")) << endless;
    // The first line has been read already, so the one line left is that of the interrupted
    // region; neither the region after it nor (@show) may print.
    EXPECT_EQ(std::ranges::count(outcome.out, '\n'), 1);
    // 130 is 128 plus the number of SIGINT, returned by an orderly exit. A host killed by the
    // signal would give -2 here.
    EXPECT_EQ(outcome.status, 130);
  }
}

TEST(Host, FurtherCtrlCsDoNotLoseTheOutput) {
  // Each count runs twice, since where the signals land depends on timing.
  for (const int signals : {2, 3, 5, 2, 3, 5}) {
    HostProcess host({"/dev/stdin"}, "(-EVAL 1) (-EVAL (-while 1 (rnd 1))) (-EVAL 3) (@show)");
    EXPECT_EQ(host.read_line(), "1: 1");
    host.interrupt(signals);
    const Outcome outcome = host.finish();
    EXPECT_THAT(outcome.out, StartsWith("2: error: interrupted")) << signals << " signals";
    EXPECT_EQ(std::ranges::count(outcome.out, '\n'), 1);
    EXPECT_EQ(outcome.status, 130);
  }
}

// Region 1 and the 5000 steps make the last region number 5002. Changing the first x from 0 to 10
// has to pass through every step to turn 5000 into 5010.
TEST(Host, AnEditReachesTheEndOfALongSheet) {
  std::string sheet = "(-DEFINE x 0)";
  for (int k = 0; k < 5000; ++k) sheet += "(-DEFINE x (-plus x 1))";
  expect_output(
      {{sheet + "(-EVAL x) (@show) (@update 1 (-DEFINE x 10))", "5002: 5000\n--\n5002: 5010\n"}});
}

}  // namespace
}  // namespace rekon::test
