/*
 * Checks how a definition is split into the names it defines, an expression to evaluate and extra
 * bindings. Both sides are read from text, and the results are printed back, so that each case
 * compares whole expressions by their spelling. The names and the rewritten expression are tested
 * from the same table, since the two functions have to agree on each definition. No engine is
 * created and nothing is evaluated.
 */
#include <gtest/gtest.h>

#include "engine/definition_rewriting.h"
#include "platform/values/constructors.h"
#include "tests/fixtures/fixtures.h"

namespace rekon {
namespace {

using test::gc;
using test::read;

// Wraps bare cells in a list so that they print in parentheses; no names print as "()".
std::string show(sCons* cells) { return test::show(aList::mk(gc(), cells)); }

TEST(Rewriting, GivesNamesExpressionAndBindings) {
  // A null `lhs` is an expression without a target, and `bindings` is spelled out only where there
  // are some. For (-mkMatrix 1 1 a) and v, the right side is bound once to -RHS, its element at
  // row and column 0 + ORIGIN to -RHS1, and that to a. A matrix with 0 rows has no targets, so its
  // right side stays as it is.
  const struct {
    const char *lhs, *rhs, *names, *expression, *bindings = "()";
  } cases[] = {
      {"x", "(f 1)", "(x)", "(-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) (f 1)))"},
      {"x", "y", "(x)", "(-RANGE_LOOP_PROTECT ((-lambda (x) (-mkListOfUV x)) y))"},
      {"x", "(-SYMBOLIC_EVAL 1)", "(x-s-)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) (-SYMBOLIC_EVAL 1)))"},
      // A "-return" ends the right side alone, except in a function, where it is the function's.
      {"x", "(g (-return 1))", "(x)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) ((-lambda () (g (-return 1))))))"},
      {"x", "(-SYMBOLIC_EVAL (-return y))", "(x-s-)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) (-SYMBOLIC_EVAL ((-lambda () "
       "(-return y))))))"},
      {"x", "(-lambda (t) (-return t))", "(x)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) (-lambda (t) (-return t))))"},
      {"(-mkMatrix 1 1 x)", "(g (-return 1))", "(x)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (-RHS) ((-lambda (-RHS1) ((-lambda (x) (-mkListOfUV x)) "
       "-RHS1)) (-SUBSCRIPT -RHS ((-plus 0 ORIGIN) (-plus 0 ORIGIN))))) ((-lambda () (g (-return "
       "1))))))"},
      {"(-mkMatrix 0 1 a)", "5", "()", "5"},
      {"(-mkMatrix 1 1 a)", "v", "(a)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (-RHS) ((-lambda (-RHS1) ((-lambda (a) (-mkListOfUV a)) "
       "-RHS1)) (-SUBSCRIPT -RHS ((-plus 0 ORIGIN) (-plus 0 ORIGIN))))) v))"},
      {"(-SUBSCRIPT a (i (g a n)))", "(f a)", "(a)",
       "(-RANGE_LOOP_PROTECT (i n a) (-range_loop (-mkListOfUV (-mkListOfUV (-MATRIX_DEF a) "
       "(-mkListOfUV i 0))) (-mkListOfUV) (-mkListOfUV i n) (-lambda (a a-rhs- i n) ((-lambda (a) "
       "(-sequence ((-localassign (-SUBSCRIPT a (i (g a n))) (f a-rhs-)) (-mkListOfUV a)))) a)) "
       "ORIGIN))",
       "((a [0]))"},
      {"f", "(-lambda () (f))", "(f)",
       "(-RANGE_LOOP_PROTECT () ((-lambda (f) (-mkListOfUV f)) (-ov_if (IsLambda f-f-) "
       "(-lambda () (f)) (-let ((f (-lambda () (f)))) f))))",
       R"(((f-f- "-undefined")))"},
      {nullptr, "(-plot t (g t))", "()", "(-RANGE_LOOP_PROTECT (-plot t (g t)))",
       R"(((-plot "-plotvar") (t "-plotvar") (g "-plotvar")))"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.rhs);
    sAnyval* lhs = expected.lhs != nullptr ? read(expected.lhs) : nullptr;
    const auto rewritten = rewrite_definition(gc(), lhs, read(expected.rhs));
    // The right side matters to the names too: a symbolic evaluation turns x into x-s-. It is read
    // anew for each function, so neither sees a tree that the other has worked on.
    EXPECT_EQ(show(names_defined_by(gc(), lhs, read(expected.rhs))), expected.names);
    EXPECT_EQ(test::show(rewritten.expression), expected.expression);
    EXPECT_EQ(show(rewritten.bindings), expected.bindings);
  }
}

TEST(Rewriting, NamesArraysFirstAndEachTargetOnce) {
  // Each of the three names occurs twice. The subscripted a and q lead in the order of their
  // subscripts, although q also stands as a plain name in the nested matrix; p, which is only ever
  // plain, follows.
  sAnyval* lhs =
      read("(-mkMatrix 5 1 p (-SUBSCRIPT a (0)) (-mkMatrix 1 2 q p) a (-SUBSCRIPT q (0)))");
  EXPECT_EQ(show(names_defined_by(gc(), lhs, read("v"))), "(a q p)");
}

// A text may stand for the keyword, as in any pattern.
TEST(Rewriting, FindsTheOperandOfASymbolicEvaluation) {
  // A null operand means that the expression is no symbolic evaluation, which takes exactly one
  // operand.
  const struct {
    const char *expression, *operand;
  } cases[] = {
      {"(-SYMBOLIC_EVAL (f x))", "(f x)"},
      {R"(("-SYMBOLIC_EVAL" x))", "x"},
      {"(-SYMBOLIC_EVAL x y)", nullptr},
      {"(-SYMBOLIC_EVAL)", nullptr},
      {"()", nullptr},
      {"(-plus x)", nullptr},
      {"-SYMBOLIC_EVAL", nullptr},
  };
  for (const auto& expected : cases) {
    sAnyval* operand = symbolic_operand(read(expected.expression));
    // Null is turned into a word on both sides, because a text cannot be made from a null pointer.
    EXPECT_EQ(operand != nullptr ? test::show(operand) : "null",
              expected.operand != nullptr ? expected.operand : "null")
        << expected.expression;
  }
}

TEST(Rewriting, RefusesWhatIsNoTarget) {
  // One bad element is enough to refuse a whole matrix: in the last case a would be a valid
  // target, but the text "b" is not.
  for (const char* lhs : {"5", "()", "(f x)", "(-SUBSCRIPT a)", "(-SUBSCRIPT (f) (1))",
                          "(-mkMatrix)", "(-mkMatrix 2 1 a \"b\")"}) {
    // The refusal is thrown as a plain `const char*`, which a handler for std::exception does not
    // catch.
    EXPECT_THROW(rewrite_definition(gc(), read(lhs), read("1")), const char*) << lhs;
  }
}

}  // namespace
}  // namespace rekon
