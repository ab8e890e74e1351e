// The calls that blocks become.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/frontend/recorded_document.h"

namespace rekon::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Regions = std::vector<std::string>;

// The auxiliary request and the main one of a block.
Regions rewritten(Regions regions) {
  // The tests write a block without its opening region. With one closing region, element 0 of the
  // answer is the auxiliary request and element 1 the main one.
  regions.insert(regions.begin(), "Given");
  return RecordedDocument(regions).sent();
}

TEST(SolveRewriting, FindBecomesOneCallOfTheSolver) {
  // The relation is nested in the sum, as x + (y = 3), yet the whole sum becomes its left side.
  // The solver gets left minus right as a function of the unknowns, with "E" for the equality.
  const std::string lambda = "(-lambda (x y) (-sub (-plus x y) 3))";
  const std::string targets = "(-lambda (x y) (-NUMERIC_EVAL (-mkListOfUV x y)))";
  const std::string call =
      "(-Solve a b c 0 \"no objective\" "
      "(-symbolic_switch (-NUMERIC_EVAL (-mkListOfUV (-SYMBOLIC_EVAL " +
      lambda + "))) (-mkListWithUnits " + lambda +
      ")) (-NUMERIC_EVAL (-mkList \"E\")) 2 "
      "(-symbolic_switch 0 (-lambda () (-NUMERIC_EVAL (-mkListWithUnits x y)))) "
      "(-symbolic_switch (-NUMERIC_EVAL (-mkListOfUV " +
      targets + ")) (-mkListWithUnits " + targets +
      ")) 0 0 "
      "(-symbolic_switch (-NUMERIC_EVAL (-mkListOfUV (-lambda (x) x) (-lambda (y) y))) 0) "
      "\"guess\" (-lambda () (-NUMERIC_EVAL (-mkListWithUnits 1))))";
  // The call appears twice, once plain and once inside -mkListOfUV, from which -GetNth takes
  // element 0. The value lands in -solve-tmp, which the main request then reads.
  EXPECT_THAT(rewritten({"(-plus x (-EQUALS y 3))", "(-DEFINE r (Find a b c x y \"guess\"))"}),
              ElementsAre("(-DEFINE (-mkMatrix 2 1 -solve-tmp ERR) (-symbolic_switch " + call +
                              " (-GetNth (-mkListOfUV " + call + ") 0)))",
                          "(-DEFINE r (-RAW_ERROR -solve-tmp))"));
}

TEST(SolveRewriting, TheCallCarriesWhatWasWritten) {
  // A chain gives one constraint for each sign: a < x <= b becomes a - x and x - b. A missing
  // operand becomes -PLACEHOLDER, and an unknown written twice is passed once. In the last case t
  // belongs to the lambda around the call, so the objective receives it after the unknown x.
  const std::pair<Regions, const char*> cases[] = {
      {{"(-LTEQ (-LTHAN a x) b)", "(-EQUALS c (-GTHAN x d))", "(-EVAL (Find 0 0 0 x))"},
       "(-lambda (x) (-sub a x)) (-lambda (x) (-sub x b)) (-lambda (x) (-sub c x)) "
       "(-lambda (x) (-sub x d)))) (-NUMERIC_EVAL (-mkList \"L\" \"L\" \"E\" \"G\"))"},
      {{"(-EQUALS x)", "(-EVAL (Find 0 0 0 x))"}, "(-sub x -PLACEHOLDER)"},
      {{"(-EVAL (Find 0 0 0 x (-SUBSCRIPT y (i)) x))"}, "(-mkListWithUnits x y)"},
      {{"(-EVAL (Find 0 0 0 (-mkMatrix 2 1 p q r)))"}, "(-lambda (q p) (-mkMatrix 2 1 p q r))"},
      {{"(-EVAL (MinErr a b c x))"}, "(-Solve a b c 1 \"no objective\""},
      {{"(-EVAL (Maximize a b c f x))"}, "x))))) 0 1 (-symbolic_switch"},
      {{"(-DEFINE h (-lambda (x t) (Minimize a b c g x)))"},
       "(-Solve a b c 0 (-lambda (x) (g x t))"},
  };
  for (const auto& [regions, part] : cases) EXPECT_THAT(rewritten(regions).at(0), HasSubstr(part));
}

TEST(SolveRewriting, OnlyALambdaAroundTheCallMakesItAFunction) {
  // -solve-tmp takes the parameters of the lambdas around the call, outermost first. A hidden name
  // counts once, in its inner place: (a b c) around (t b) gives a c t b. A lambda beside the call
  // adds nothing.
  const std::pair<std::string, const char*> cases[] = {
      {"(-lambda (a) (Find 0 0 0 x))", "(-lambda (a) (-solve-tmp a))"},
      {"(-lambda (a b c) (g (-lambda (t b) (Find 0 0 0 x))))",
       "(-lambda (a b c) (g (-lambda (t b) (-solve-tmp a c t b))))"},
      {"(g (-lambda (t) t) (Find 0 0 0 x))", "(g (-lambda (t) t) (-RAW_ERROR -solve-tmp))"},
      {"(-lambda -LocalScoping (a) (g (-lambda (t) t) (Find 0 0 0 x)))",
       "(-lambda -LocalScoping (a) (g (-lambda (t) t) (-solve-tmp a)))"},
  };
  for (const auto& [form, sent] : cases) EXPECT_EQ(rewritten({"(-EVAL " + form + ")"}).at(1), sent);
}

TEST(OdeRewriting, EverySpellingOfADerivativeGivesTheSameSystem) {
  for (const std::string second :
       {"(y'' t)", "(y''x t)", "(NthDerivative (-lambda (s) (y s)) 2 t)"}) {
    // The equation is y + y'' = y'. Starting from left minus right equal to 0, y'' comes out as (0
    // + y') - y, which explains the 0 in the expected text. With y and y' as elements 0 and 1 of
    // the vector, the two cells of the matrix are y' and y''.
    const std::string equation =
        "(-EQUALS (-plus (y t) " + second + ") (-DERIVATIVE (-lambda (t) (y t)) t))";
    // Each initial condition becomes a list of order, point and value, whatever stands between the
    // conditions. The 0 after 10 fills the place of the optional fifth argument of ODESolve.
    EXPECT_THAT(rewritten({"(-EQUALS (y 0) a)", equation, "(-EQUALS (y' 0) b)",
                           "(-EVAL (ODESolve d0 d1 t 10))"}),
                ElementsAre("-PLACEHOLDER",
                            "(-de_interp (-de_solve (-mkListAllowAllUnits (-mkListOfUV 0 0 a) "
                            "(-mkListOfUV 1 0 b)) 10 0 (-lambda (t y) (-mkMatrix 2 1 "
                            "(-SUBSCRIPT y ((-plus 1 ORIGIN))) "
                            "(-sub (-plus 0 (-SUBSCRIPT y ((-plus 1 ORIGIN)))) "
                            "(-SUBSCRIPT y ((-plus 0 ORIGIN)))))) d0) d1)"));
  }
}

TEST(OdeRewriting, TheHighestDerivativeIsIsolated) {
  // The operations around y' are undone from the outside in. In the last case k / y' = a gives 1 /
  // (0 + a), which is then multiplied by k.
  const std::pair<const char*, std::string> cases[] = {
      {"(-EQUALS a (y' t))", "(-plus (-NEG 0) a)"},
      {"(-EQUALS (-mult k (y' t)) a)", "(-div (-plus 0 a) k)"},
      {"(-EQUALS (-div (y' t) k) a)", "(-mult (-plus 0 a) k)"},
      {"(-EQUALS (-div k (y' t)) a)", "(-mult (-div 1 (-plus 0 a)) k)"},
  };
  for (const auto& [equation, solved] : cases) {
    EXPECT_THAT(rewritten({equation, "(-EQUALS (y 0) 1)", "(-EVAL (ODESolve 0 0 t 1 50))"}).at(1),
                HasSubstr("1 50 (-lambda (t y) (-mkMatrix 1 1 " + solved));
  }
}

// An integration needs no request of its own, so it may share its region with others and with one
// solver.
TEST(OdeRewriting, EachCallInARegionIsRewritten) {
  const Regions block = {"(-EQUALS (y' t) 1)", "(-EQUALS (y 0) 1)"};
  const auto closed_by = [&](const std::string& close) {
    Regions regions = block;
    regions.push_back("(-EVAL " + close + ")");
    return rewritten(regions);
  };
  const std::string ode = closed_by("(ODESolve 0 0 t 1)").at(1);
  // The expected texts are taken from each call closing the same block alone, so the cases below
  // check only how the calls combine.
  const std::string solver = closed_by("(Find 0 0 0 x)").at(0);
  const std::pair<std::string, Regions> cases[] = {
      {"(-plus (ODESolve 0 0 t 1) (ODESolve 0 0 t 1))",
       {"-PLACEHOLDER", "(-plus " + ode + " " + ode + ")"}},
      {"(-plus (ODESolve 0 0 t 1) (Find 0 0 0 x))",
       {solver, "(-plus " + ode + " (-RAW_ERROR -solve-tmp))"}},
      {"(-plus (Find 0 0 0 x) (ODESolve 0 0 t 1))",
       {solver, "(-plus (-RAW_ERROR -solve-tmp) " + ode + ")"}},
  };
  for (const auto& [close, sent] : cases) EXPECT_EQ(closed_by(close), sent) << close;
}

TEST(OdeRewriting, ABlockThatIsNotUnderstoodGivesAnErrorExpression) {
  const std::string equation = "(-EQUALS (y' t) 1)";
  const std::string start = "(-EQUALS (y 0) 1)";
  const std::string close = "(-EVAL (ODESolve 0 0 t 1))";
  // The first closing region ends its block, which leaves the second without an opening. ODESolve
  // takes four or five arguments, the third being a name. A first-order equation needs exactly one
  // initial condition, for its own function. The derivative must occur once and in a form that can
  // be undone, which -sqrt, a repeated y' and an order n that is no number prevent.
  const std::pair<Regions, std::string> cases[] = {
      {{equation, start, close, close}, "ODENoGiven"},
      {{"(-EVAL (ODESolve 0 0 t 1 2 3))"}, "ODETooManyArgs"},
      {{"(-EVAL (ODESolve 0 0 t))"}, "ODETooFewArgs"},
      {{"(-EVAL (ODESolve 0 0 5 1))"}, "ODEBadIndepVar"},
      {{start, close}, "ODENoEQ"},
      {{equation, equation, start, close}, "ODETooManyEQ"},
      {{equation, "(-EQUALS a 1)", close}, "ODETooManyEQ"},
      {{equation, "(-EQUALS (z' t) 1)", start, close}, "ODEInconsistent"},
      {{"(-EQUALS (y' s) 1)", start, close}, "ODEInconsistent"},
      {{"(-EQUALS (-sqrt (y' t)) 1)", start, close}, "ODECouldNotSolveForDeriv"},
      {{"(-EQUALS (y' t) (NthDerivative (-lambda (t) (y t)) n t))", start, close},
       "ODECouldNotSolveForDeriv"},
      {{"(-EQUALS (-plus (y' t) (y' t)) 1)", start, close}, "ODECouldNotSolveForDeriv"},
      {{equation, close}, "ODETooFewInit"},
      {{equation, start, start, close}, "ODETooManyInit"},
      {{equation, "(-EQUALS (z 0) 1)", close}, "ODEInconsistentInitCond"},
  };
  for (const auto& [regions, error] : cases) {
    EXPECT_EQ(rewritten(regions).back(), "(-mkError (-COMPILE_LITERAL " + error + "))");
  }
}

}  // namespace
}  // namespace rekon::test
