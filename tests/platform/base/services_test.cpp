/*
 * Runs the base function pack on expressions written as text and compares the results as numbers
 * or in printed form, where an error is an ordinary value whose text starts with "error:". Some
 * tests bypass the evaluation of text and hand ready values to a function picked by name. All
 * share the global `evaluator`, so its seed is set before a sequence that has to repeat, and its
 * stop flag is lowered again after use. The last test gives mixed arguments to a long list of
 * functions and asks only that each call returns something.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "interfaces/environment.h"
#include "platform/values/cells.h"
#include "platform/values/units.h"
#include "tests/fixtures/fixtures.h"
#include "tests/platform/base/direct_calls.h"

namespace rekon::test {
namespace {

// Anything but a number becomes NAN, which compares false with everything, so a failed evaluation
// fails the check made on it instead of dereferencing null.
double real(sAnyval* value) {
  const auto* number = as<sComplex>(value_part(value));
  return number != nullptr ? number->data.rp : NAN;
}

// Dividing by the expected integral makes the tolerance relative, so no expected value may be
// zero: for the narrow peak, about 31414, an error of some 3e-8 passes. The first case runs from 1
// down to 0 and so must come out negative.
TEST(BasePack, IntegratesToNearFullPrecision) {
  const struct {
    std::string integrand, limits;
    double integral;
  } cases[] = {
      {"(-div 4 (-plus 1 (-mult x x)))", "1 0", -std::numbers::pi},
      {"(-div 1 (-sqrt (-sub 1 (-mult x x))))", "-1 1", std::numbers::pi},
      {"(-better_POWER x -0.75)", "0 1", 4},
      {"(-div 1 (-plus 1e-8 (-mult x x)))", "-1 2", 1e4 * (std::atan(2e4) + std::atan(1e4))},
      {"(-LTHAN x 0.5001)", "0 1", 0.5001},  // A jump too near the edge of a panel for its nodes.
      {"(-LTHAN x 0.3)", "0 1", 0.3},
  };
  for (const auto& [integrand, limits, integral] : cases) {
    sAnyval* value = evaluate("(SmartInteg (-lambda (x) " + integrand + ") " + limits + ")");
    EXPECT_NEAR(real(value) / integral, 1, 1e-12) << integrand << ": " << show(value);
  }
  // The unit of the result is that of the integrand times that of the variable: 2i m over 3 s
  // gives 6i m s. An error raised inside the integrand has to come out with its own message.
  expect_values({
      {"(SmartInteg (-lambda (t) (-mult 2i m)) 0 (-mult 3 s))", "0+6i m s"},
      {"(SmartInteg (-lambda (x) x) m s)", "error: incompatible units"},
      {"(SmartInteg (-lambda (x) (-div 1 (-sub 1 x))) 0 1)", "error: integral does not converge"},
      {"(SmartInteg (-lambda (x) (error \"mine\")) 0 1)", "error: mine"},
      {"(SmartInteg 1 0 1)", "error: must be function"},
  });
}

// The horizontal axis goes from 0 to 50 m.
sAnyval* plot(const std::string& traces) {
  // The traces are spliced into a `-mkList`, so the argument may hold several, one after another.
  return evaluate(
      "(-DoPlot 0 0 (-lambda () (-mult 50 m)) (-lambda () 0) 0 0 1 1 0 0 0 0 0 0 0 0 (-mkList " +
      traces + ") 0 0 0 0 0 0 0 0)");
}

// The trace led by 0 comes back before the one led by 1, although it is given second.
TEST(BasePack, PlotsEachKindOfTrace) {
  EXPECT_EQ(show(plot("(-mkPair 1 (-mkPair (-mkList (-mkRange 1 3))"
                      "  (-lambda (i) (-mkPair i (-mult i s)))))"
                      "(-mkPair 0 (-mkPair (-lambda () 1) (-lambda () 2)))")),
            "((1 . 2) ([1; 2; 3] . [1; 2; 3] s))");
  // The samples lie 0.5 m apart on the axis: index 100 is its end at 50 m, and index 3 is 1.5 m,
  // whose square is 2.25 m^2.
  const auto* sampled =
      as<sList>(plot("(-mkPair 2 (-mkPair (-mkList x) (-lambda (x) (-mkPair x (-mult x x)))))"));
  ASSERT_NE(sampled, nullptr);
  const auto* points = as<sPair>(sampled->_list->_hd);
  EXPECT_EQ(show(call("-aref1", {points->_first, evaluate("100")})), "50 m");
  EXPECT_EQ(show(call("-aref1", {points->_second, evaluate("3")})), "2.25 m^2");
}

TEST(BasePack, RandomNumbersFollowTheSeed) {
  evaluator.seed = 7;
  const double first = real(evaluate("(rnd 10)"));
  int in_tenth[10] = {};
  for (int k = 0; k < 2000; ++k) {
    const double x = real(evaluate("(rnd 10)"));
    // This must come before the cast, because 10 or NAN would index outside `in_tenth`.
    ASSERT_TRUE(x >= 0 && x < 10);
    ++in_tenth[static_cast<int>(x)];
  }
  // Each count has a mean of 200 and a standard deviation of about 13, so 60 leaves more than four
  // deviations. The fixed seed makes the outcome repeatable.
  for (int count : in_tenth) EXPECT_NEAR(count, 200, 60);
  evaluator.seed = 7;
  EXPECT_EQ(real(evaluate("(rnd 10)")), first);
}

TEST(BasePack, AnEnvironmentKeepsUnitsAndErrors) {
  sAnyval* failure = evaluate("(-mkError broken)");
  // `x` is given twice, with a number and with a unit, and is looked up as the two joined. The
  // error goes in as a ready value and has to be bound to `y` rather than make the whole call
  // fail.
  const auto* made = as<sEnv>(call(
      "-mkEnv", {call("-mkListOfUV", {evaluate("(-mkListOfUV x 1)"), evaluate("(-mkListOfUV x m)"),
                                      call("-mkListOfUV", {read("y"), failure})})}));
  ASSERT_NE(made, nullptr);
  collect_and_overwrite();
  EXPECT_EQ(show(made->environment->lookup("x")), "1 m");
  EXPECT_EQ(show(made->environment->lookup("y")), "error: broken");
  // A name without a binding gives null, which differs from a name bound to an error.
  EXPECT_EQ(made->environment->lookup("z"), nullptr);
}

TEST(BasePack, LongComputationsCanBeInterrupted) {
  sAnyval* nest = evaluate("(-mkMatrix 1 2 1 1)");
  // Both elements of each new matrix are the previous one, so 60 steps make only 60 matrices, yet
  // a walk that follows every element would meet about 2^60 of them. The calls below can return in
  // reasonable time only by noticing the stop flag.
  for (int k = 0; k < 60; ++k) nest = call("-mkMatrix", {sComplexOne, evaluate("2"), nest, nest});
  evaluator.stop_requested = true;
  EXPECT_EQ(show(call("-EQUALS", {nest, nest})), "error: interrupted");
  EXPECT_EQ(show(call("-NEG", {nest})), "error: interrupted");
  expect_values({
      {"(-range_sum 1 1e8 (-lambda (k) k))", "error: interrupted"},
      {"(-better_POWER (-set_aref2 1 0 99 99) 2)", "error: interrupted"},
  });
  // Left raised, the flag would interrupt the long computations of later tests too.
  evaluator.stop_requested = false;
}

// Every choice of up to three arguments from a value of each kind, repeated to fill the rest.
TEST(BasePack, AnyArgumentsGiveAValueOrAnError) {
  sAnyval* samples = evaluate(
      "(-mkList 0 2 1e308 m .. \"a\" (-mkMatrix 0 0) (-mkMatrix 2 2 1 \"a\" 3 4) (-mkRange 0 1)"
      " (-mkList) (-mkList (-mkList) 1) (-mkPair 1 2) (-ExtractUnit s) (-lambda () 0))");
  const elements kinds(as<sList>(samples)->_list);
  // clang-format off
  static constexpr const char* kNames[] = {
      "-plus", "-sub", "-mult", "-div", "-better_POWER", "-NEG", "-sqrt", "SmartInteg", "rnd", "time",
      "-LTHAN", "-LTEQ", "-GTHAN", "-GTEQ", "-EQUALS", "-NOTEQUALS", "-EvalBoolSequence",
      "-and_func", "-or_func", "-and_op", "-or_op", "-ov_if", "-available", "IsLambda", "error",
      "-mkList", "-mkListOfUV", "-mkListWithUnits", "-mkListAllowAllUnits", "-mkPair", "-mkError",
      "-mkMatrix", "rows", "cols", "-aref1", "-aref2", "-colref", "-originate",
      "-set_aref1", "-set_aref2", "-set_colref", "-set_symbolic_subscript",
      "-mkRange", "not_empty", "-sum_op", "-prod_op", "-range_sum", "-range_product", "-range_loop",
      "-mkUnitedValue", "-ValueOf", "-ExtractUnit", "-StripUnit", "-VDimless", "-uvDimless1",
      "-EqDims", "-EqDimsDimless", "-DimsLikeMult", "-DimsLikeDiv", "-DimsLikePower",
      "-DimsLikeRoot", "-uvDimsLikeRoot", "-DimsLikemkMatrix", "-DimsLikeSolveHack",
      "-SetArefDims", "-AbsUnit", "-uvAbsUnit", "-LambdaUnitOf", "-DoPlot", "-mkEnv",
  };
  // clang-format on
  for (const char* name : kNames) {
    const int arity = descriptor(name).arity();
    for (sAnyval* a : kinds) {
      for (sAnyval* b : kinds) {
        for (sAnyval* c : kinds) {
          // Five values are at hand, so no function in the list may have an arity above five.
          // Arity 0 stands for any number of arguments, and such a function gets three.
          sAnyval* const arguments[] = {a, b, c, c, sComplexZero};
          ASSERT_NE(call(name, std::span(arguments, arity != 0 ? arity : 3)), nullptr) << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rekon::test
