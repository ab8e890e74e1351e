/*
 * Checks the two directions of expression templates: sexp_build makes a value from text with
 * holes, and sexp_match takes a value apart by a similar pattern. Malformed text is answered with
 * null and a wrong shape with false, while too much depth is thrown as text. `build` and `thrown`
 * turn these outcomes into strings, so that one comparison covers success and failure.
 */
#include "support/sexp.h"

#include <gtest/gtest.h>

#include "platform/values/constructors.h"
#include "platform/values/reader.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

template <class... Arguments>
std::string build(const char* text, Arguments... arguments) {
  sAnyval* value = sexp_build(gc(), text, arguments...);
  return value != nullptr ? show(value) : "null";
}

// What is thrown from `run`, or "nothing".
template <class Run>
std::string thrown(Run run) {
  // Other kinds of exception are not caught here and fail the test by themselves.
  try {
    run();
  } catch (const char* text) {
    return text;
  }
  return "nothing";
}

TEST(SexpBuild, FillsItsHoles) {
  sAnyval* a = read("a");
  sAnyval* b = read("(b)");
  sCons* two = as<sList>(read("(x y)"))->_list;
  sCons* none = nullptr;
  EXPECT_EQ(build("(-mkError '%s)", "x"), "(-mkError (-COMPILE_LITERAL x))");
  EXPECT_EQ(build("(-ifblock ((%a.%a)) %a)", a, b, a), "(-ifblock ((a . (b))) a)");
  // Under a backquote, names and lists become literals, numbers stay bare, and what follows a
  // comma is inserted to be evaluated.
  EXPECT_EQ(build("` (%a ,%a 2 (c))", a, b),
            "(-mkListOfUV (-COMPILE_LITERAL a) (b) 2 (-COMPILE_LITERAL (c)))");
  // With ^ the elements of a list are spliced in, so an empty list adds nothing. Without it the
  // list goes in as a single element.
  EXPECT_EQ(build("(%a ^%c ^%c %c ^%a)", a, two, none, two, b), "(a x y (x y) b)");
  // A splice that relinked the caller's cells would have left `two` with b at its end.
  EXPECT_EQ(show(aList::mk(gc(), two)), "(x y)") << "splicing must copy";
  EXPECT_EQ(build(" ( \t() -2.5 -x 1e3 ) ignored"), "(() -2.5 -x 1000)");
  EXPECT_EQ(build(".5"), "0.5");
}

TEST(SexpBuild, AnswersNullForWhatIsMalformed) {
  sAnyval* name = read("a");
  // The single argument is a name. So "(%a %a)" runs out of values, %c and %s meet the wrong kind,
  // and "(^%a)" has no list to splice. The number .5 is accepted alone but not as the start of a
  // list.
  for (const char* text : {"", "(a", "(a (b)", "(a '", "%", "%q", "(%a %a)", "%c", "%s", "(,a)",
                           "`a", "`((,a))", "(a . b c)", "(a b . c)", "(.5)", "(^%a)", "-."}) {
    EXPECT_EQ(build(text, name), "null") << text;
  }
}

TEST(SexpBuild, RefusesTextNestedDeeperThanASheet) {
  const struct {
    const char* open;
    const char* core;
    const char* close;
    // Levels that the core itself brings. "()" is already one, so one opening fewer is written and
    // the total still equals `depth`.
    int core_depth;
  } kinds[] = {{"(", "x", ")", 0},
               {"'", "x", "", 0},
               {"`(", "x", ")", 0},
               {"(a . ", "x", ")", 0},
               {"(^", "()", ")", 1}};
  for (const auto& [open, core, close, core_depth] : kinds) {
    const auto nested = [&](int depth) {
      std::string text;
      for (int i = core_depth; i < depth; ++i) text += open;
      text += core;
      for (int i = core_depth; i < depth; ++i) text += close;
      return text;
    };
    const std::string deepest = nested(Reader::kMaxNesting);
    // The limit itself must still be accepted, so that the throws below mark the exact boundary.
    EXPECT_EQ(thrown([&] { EXPECT_NE(sexp_build(gc(), deepest.c_str()), nullptr); }), "nothing")
        << open;
    for (const int depth : {Reader::kMaxNesting + 1, 100'000}) {
      const std::string text = nested(depth);
      EXPECT_EQ(thrown([&] { sexp_build(gc(), text.c_str()); }), "nested too deeply")
          << open << depth;
    }
  }
}

TEST(SexpMatch, AcceptsAndRefusesByShape) {
  const struct {
    const char* pattern;
    const char* value;
    const char* parts;  // Null for a refusal.
  } cases[] = {
      {"(-DEFINE %a %a)", "(-DEFINE x (y))", "x (y) unset"},
      {"(-DEFINE %a %a)", "(\"-DEFINE\" x)", "x unset unset"},
      {"(-DEFINE %a %a)", "(-DEFINE x y z)", nullptr},
      {"(-DEFINE %a %a)", "(-DEFINED x y)", nullptr},
      {"(-DEFINE %a %a)", "-DEFINE", nullptr},
      {"(%i %n %l)", "(a 1 ())", "a 1 ()"},
      {"(%i)", "(1)", nullptr},
      {"(%n)", "(a)", nullptr},
      {"(%l)", "((a . b))", nullptr},
      {"(f (.. %a))", "(f (.. 2))", "2 unset unset"},
      {"((f (%a) %a) %a)", "((f) z)", "unset unset z"},
  };
  for (const auto& [pattern, value, expected] : cases) {
    // Parts that the value lacks keep what their variables held before, so a caller can preset
    // defaults. A hole that is skipped still uses up its variable: for ((f) z) the two inner ones
    // stay unset and z lands in `c`. Surplus elements are refused.
    sAnyval *a = read("unset"), *b = a, *c = a;
    ASSERT_EQ(sexp_match(read(value), pattern, &a, &b, &c), expected != nullptr)
        << pattern << value;
    if (expected == nullptr) continue;
    EXPECT_EQ(show(a) + " " + show(b) + " " + show(c), expected);
  }
  EXPECT_FALSE(sexp_match(nullptr, "(a)"));
}

TEST(SexpMatch, StopsAtTheMachineStackAndNotAtTheValue) {
  // A list that holds itself is as deep as any pattern.
  sList* endless = aList::mk(gc(), nullptr);
  // The list's one element is the list itself, so each further parenthesis in a pattern finds
  // another list to enter.
  endless->_list = Cons::mk(gc(), endless, nullptr);
  sAnyval* inner = nullptr;
  EXPECT_TRUE(sexp_match(endless, "((%a))", &inner));
  EXPECT_EQ(inner, endless);
  constexpr int kDepth = 1'000'000;  // Beyond any machine stack.
  const std::string pattern = std::string(kDepth, '(') + "%a" + std::string(kDepth, ')');
  EXPECT_EQ(thrown([&] { sexp_match(endless, pattern.c_str(), &inner); }), "stack overflow");
}

TEST(SexpMatch, HandsOutTypedPartsAndTheRest) {
  // The rest is written before the -EQUALS part in the pattern but takes what is left after it.
  // The variables follow the order of the holes, so `rest` comes first.
  const char* pattern = "(-range %... (-EQUALS %i %l))";
  sIdentifier* index = nullptr;
  sList* first = nullptr;
  sCons* rest = nullptr;
  ASSERT_TRUE(sexp_match(read("(-range (-EQUALS i (1)) a b)"), pattern, &rest, &index, &first));
  EXPECT_EQ(show(index) + show(first) + show(aList::mk(gc(), rest)), "i(1)(a b)");
  // The bare form matches too, and `rest`, still set from the match above, must be reset to null.
  ASSERT_TRUE(sexp_match(read("(-range)"), pattern, &rest, &index, &first));
  EXPECT_EQ(rest, nullptr);
}

}  // namespace
}  // namespace rekon::test
