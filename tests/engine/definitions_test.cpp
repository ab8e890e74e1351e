// Every kind of definition, from the request to the value.
#include "tests/engine/worksheet.h"

namespace rekon::test {
namespace {

// One worksheet, its regions listed from top to bottom, and the text that the last of them must
// show. An error is expected as text like any other value.
struct Case {
  const char* name;
  std::vector<const char*> regions;
  const char* last_value;

  // GoogleTest finds this function through the type of its argument, and the suite below uses its
  // output as the test's name. Each `name` must therefore be unique and consist of letters, digits
  // or underscores.
  friend void PrintTo(const Case& example, std::ostream* out) { *out << example.name; }
};

class Definitions : public Worksheet, public testing::WithParamInterface<Case> {};

// Indices count from 0 unless a case defines ORIGIN itself. Just the last region is asked for its
// value, so a failure further up shows only through what that region reads.
TEST_P(Definitions, Hold) {
  settings->SetORIGIN(0);
  for (const char* region : GetParam().regions) add(region);
  EXPECT_EQ(value(kLastRequest), GetParam().last_value);
}

// The range includes both ends, so i runs through 0, 1 and 2.
constexpr char kIndex[] = "(-DEFINE i (-range 0 2))";

// Several cases depend on when a right side is read. In Recurrence each step sees the element
// stored before it: a starts with 1, and i = 0, 1, 2 add 2, 4 and 8. In Swap and CoupledRecurrence
// both right sides are read before either target changes, so the values trade places.
// ArrayIndexedByItself takes its index from the old array: element 0 is 1, so element 1 becomes 9.
// In Column, ORIGIN is 1, so column 2 is the second one and the first is filled with 0.
const Case kCases[] = {
    {"NoTarget", {"(-DEFINE 5 1)"}, "error: cannot be defined"},
    {"NoRightSide", {"(-DEFINE x)"}, "error: missing operand"},
    {"NoOperands", {"(-DEFINE)"}, "error: missing operand"},
    {"MoreThanTwoOperandsDefineNothing", {"(-DEFINE x 1 2)", "x"}, "error: undefined variable"},
    {"KeywordAsText", {"(\"-DEFINE\" x 4)", "x"}, "4"},
    {"EmptyList", {"()"}, "0"},
    {"Single", {"(-SINGLE_DEFINE x 4)", "x"}, "4"},
    {"SymbolicDefinesTheNumberToo", {"(-DEFINE x (-SYMBOLIC_EVAL 4))", "x"}, "4"},
    {"NumberDefinesTheSymbolicToo", {"(-DEFINE x 4)", "(-SYMBOLIC_EVAL x)"}, "4"},
    {"SymbolicTwinOfTargets",
     {"(-DEFINE (-mkMatrix 2 1 a b) (-mkMatrix 2 1 1 2))", "(-SYMBOLIC_EVAL b)"},
     "2"},
    {"OptimiserFails", {"(-OPT_DEFINE x ((-plus 1 2) . 0))", "x"}, "3"},
    {"NothingToOptimise", {"(-OPT_DEFINE x 1)", "x"}, "1"},
    {"AliasTakesARange", {kIndex, "(-DEFINE j i)", "j"}, "[0; 1; 2]"},
    {"RangeInAFormula", {kIndex, "(-DEFINE j (-plus i 1))"}, "error: illegal context"},
    {"Recursion", {"(-DEFINE f (-lambda (n) (if n (-mult n (f (-sub n 1))) 1)))", "(f 5)"}, "120"},
    {"EarlierFunction",
     {"(-DEFINE f (-lambda (n) n))", "(-DEFINE f (-lambda (n) (-mult 2 (f n))))", "(f 5)"},
     "10"},
    {"Swap",
     {"(-DEFINE (-mkMatrix 2 1 a b) (-mkMatrix 2 1 1 2))",
      "(-DEFINE (-mkMatrix 2 1 a b) (-mkMatrix 2 1 b a))", "(-mkMatrix 1 2 a b)"},
     "[2 1]"},
    {"TargetsOverwriteTheirSource",
     {"(-DEFINE ORIGIN 1)", "(-DEFINE v (-mkMatrix 2 2 1 2 3 4))",
      "(-DEFINE (-mkMatrix 2 2 v ORIGIN c d) v)", "(-mkMatrix 1 4 v ORIGIN c d)"},
     "[1 2 3 4]"},
    {"NestedTargets",
     {"(-DEFINE v (-mkMatrix 2 1 (-mkMatrix 1 2 1 2) 3))",
      "(-DEFINE (-mkMatrix 2 1 (-mkMatrix 1 2 a b) c) v)", "(-mkMatrix 1 3 a b c)"},
     "[1 2 3]"},
    {"FirstOfTwoTargetsHolds", {"(-DEFINE (-mkMatrix 2 1 a a) (-mkMatrix 2 1 1 2))", "a"}, "1"},
    {"TargetsOfDifferentUnits", {"(-DEFINE (-mkMatrix 2 1 a b) (-mkMatrix 2 1 m s))", "b"}, "1 s"},
    {"Elements", {kIndex, "(-DEFINE (-SUBSCRIPT a (i)) (-mult i m))", "a"}, "[0; 1; 2] m"},
    {"ElementsOfAUnitsName", {kIndex, "(-DEFINE (-SUBSCRIPT m (i)) i)", "m"}, "[0; 1; 2]"},
    {"Recurrence",
     {kIndex, "(-DEFINE (-SUBSCRIPT a (0)) 1)",
      "(-DEFINE (-SUBSCRIPT a ((-plus i 1))) (-mult 2 (-SUBSCRIPT a (i))))", "a"},
     "[1; 2; 4; 8]"},
    {"CoupledRecurrence",
     {kIndex, "(-DEFINE (-SUBSCRIPT a (i)) i)", "(-DEFINE (-SUBSCRIPT b (i)) 7)",
      "(-DEFINE (-mkMatrix 2 1 (-SUBSCRIPT a (i)) (-SUBSCRIPT b (i)))"
      "         (-mkMatrix 2 1 (-SUBSCRIPT b (i)) (-SUBSCRIPT a (i))))",
      "(-mkMatrix 1 2 a b)"},
     "[[7; 7; 7] [0; 1; 2]]"},
    {"NameKeepsTheArrayAsItWas",
     {"(-DEFINE a (-mkMatrix 2 1 1 2))",
      "(-DEFINE (-mkMatrix 2 1 (-SUBSCRIPT a (0)) old) (-mkMatrix 2 1 9 a))",
      "(-mkMatrix 1 2 a old)"},
     "[[9; 2] [1; 2]]"},
    {"ArrayIndexedByItself",
     {"(-DEFINE a (-mkMatrix 2 1 1 2))", "(-DEFINE (-SUBSCRIPT a ((-SUBSCRIPT a (0)))) 9)", "a"},
     "[1; 9]"},
    {"ReturnGivesAnElement",
     {kIndex, "(-DEFINE (-SUBSCRIPT a (i)) (-sequence ((-return i) 9)))", "a"},
     "[0; 1; 2]"},
    {"ReturnGivesSeveralTargets",
     {"(-DEFINE (-mkMatrix 2 1 a b) (-sequence ((-return (-mkMatrix 2 1 1 2)) 9)))", "b"},
     "2"},
    {"Column",
     {"(-DEFINE ORIGIN 1)", "(-DEFINE (-SUBSCRIPT a (.. 2)) (-mkMatrix 2 1 7 8))", "a"},
     "[0 7; 0 8]"},
};

// Each entry of the table runs as a test of its own with a new fixture object, so a new kind of
// definition needs just another entry.
INSTANTIATE_TEST_SUITE_P(Engine, Definitions, testing::ValuesIn(kCases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace rekon::test
