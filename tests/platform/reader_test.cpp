/*
 * Tests the reader that turns text into forms, along with the replacer and the merging of chains.
 * Most results are compared as one string: each form followed by a bar and then, if reading stops
 * at an error, its line, column and message. For random texts there are no expected results;
 * instead a text is taken two ways, such as read and merely checked, or printed and read back, and
 * both must agree.
 */
#include "platform/values/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "platform/values/replacer.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// The forms that are left to `reader` one after another, and then what is wrong with its text.
std::string read_rest(Reader& reader) {
  // Declared outside the `try`, so the forms read before an error stay in the answer.
  std::string forms;
  try {
    while (sAnyval* form = reader.next()) forms += show(form) + "|";
  } catch (const ReadError& error) {
    forms += testing::PrintToString(std::pair(error.place.line, error.place.column)) + error.what;
  }
  return forms;
}

std::string read_all(std::string_view text) {
  Reader reader(gc(), text);
  return read_rest(reader);
}

TEST(Reader, TellsNumbersFromNames) {
  // A number too small for a double becomes zero, while 5e-324, the smallest that a double can
  // hold, is kept.
  const std::pair<const char*, scalar_val> numbers[] = {
      {"2", {2, 0}},       {"-0.5", {-0.5, 0}}, {"+.5", {0.5, 0}},  {"3.", {3, 0}},
      {"1e-3", {1e-3, 0}}, {"-2e1i", {0, -20}}, {"1e-999", {0, 0}}, {"5e-324", {5e-324, 0}},
  };
  for (const auto& [text, value] : numbers) {
    const auto* number = as<sComplex>(read(text));
    EXPECT_TRUE(number != nullptr && number->data == value) << text;
  }
  // A word is a number only if all of it reads as one, so `2x`, `1e` and `0x10` are names, as is
  // `i` without digits.
  for (const char* name : {"-plus", "..", "y''", "k\\W", "-", "i", "-i", ".i", "2x", "1e", "1.2.3",
                           "inf", "nan", "0x10", "--1", "%", "%lambda", "a.b", "µ"}) {
    EXPECT_TRUE(is_named(read(name), name)) << name;
  }
}

TEST(Reader, ReadsFormsAndPlacesItsComplaints) {
  // An unclosed list is placed at its opening bracket, and a misused dot at the dot. In `(a .b)`
  // the dot belongs to the name, so this is a plain list of two. The text with the NUL is given
  // its length, since it would otherwise end at that character.
  const std::pair<std::string_view, const char*> cases[] = {
      {" ; nothing", ""},
      {"(a(b)()\"c\"d;e\n)f", "(a (b) () \"c\" d)|f|"},
      {"((1 . (2)) (a .b))", "((1 . (2)) (a .b))|"},
      {R"x("q\"; (\\" "\x")x", R"x("q\"; (\\"|"\\x"|)x"},
      {"a\n  (b (c)", "a|(2, 3)a list is not closed"},
      {"(a))", "(a)|(1, 4)a closing bracket closes nothing"},
      {"\n\n \"a\\\"", "(3, 2)a text is not closed"},
      {"(1e999)", "(1, 2)the number is too large"},
      {"(. a)", "(1, 2)a pair has one form on each side of its dot"},
      {"(a .)", "(1, 4)a pair has one form on each side of its dot"},
      {"(a b . c)", "(1, 6)a pair has one form on each side of its dot"},
      {"(a . b c)", "(1, 4)a pair has one form on each side of its dot"},
      {"(a . b", "(1, 1)a list is not closed"},
      {std::string_view("a\0", 2), "(1, 2)a NUL character"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_all(text), expected) << text;
}

TEST(Reader, TagsLeadBackToLineAndColumn) {
  constexpr char kText[] = "\n (a\n\n   b)";
  const LineIndex lines(kText);
  const auto* list = as<sList>(read(kText));
  EXPECT_EQ(lines.place_of(list->_error), (TextPlace{2, 2}));
  EXPECT_EQ(lines.place_of(as<sIdentifier>(list->_list->_tl->_hd)->_error), (TextPlace{4, 4}));
}

// A reader that places its errors by an index of its text looks at nothing of it before the form
// that it reads, which its owner may then have given back.
TEST(Reader, PlacesErrorsByAGivenIndexWithoutTheTextBefore) {
  for (const std::string_view rest : {"\n\n  (b (c)", " (b))", "\n (a . b c)", "\n \"t"}) {
    std::string text = "(a\n b)\n;c\n" + std::string(rest);
    const LineIndex lines(text);
    const std::string expected = read_all(text);
    Reader reader(gc(), text);
    reader.place_errors_by(lines);
    ASSERT_NE(reader.next(), nullptr);
    // The index was made from the whole text, so wiping the first form loses nothing that a later
    // error needs. A reader that counted lines from the start would miss the line break in the
    // wiped part.
    std::fill_n(text.begin(), reader.form_end(), '\0');
    EXPECT_EQ("(a b)|" + read_rest(reader), expected) << rest;
  }
}

TEST(Reader, PassesOverAFormThatIsTooDeep) {
  const auto nested = [](int depth) {
    // The innermost list holds a text and a comment, each with a closing bracket that must not be
    // counted when the form is passed over.
    return std::string(depth, '(') + "\")\" ;)\n" + std::string(depth, ')');
  };
  EXPECT_TRUE(is<sList>(read(nested(Reader::kMaxNesting))));
  // One level too many gives an error value in place of the form, and reading goes on with the
  // next one.
  EXPECT_EQ(read_all(nested(Reader::kMaxNesting + 1) + "next"), "error: nested too deeply|next|");
  // A reader that recursed once for each bracket would run out of stack here.
  EXPECT_EQ(read_all(std::string(1'000'000, '(')), "(1, 1)a list is not closed");
}

// The texts of the forms of `text`, and then what is wrong with it; read, or only checked.
std::string pass_over_all(std::string_view text, bool checking) {
  std::string forms;
  try {
    Reader reader(gc(), text);
    // Both ways stop at the end of the text or throw, and both set `form_text()`, so their answers
    // can be compared directly.
    while (checking ? reader.skip() : reader.next() != nullptr) {
      forms += std::string(reader.form_text()) + "|";
    }
  } catch (const ReadError& error) {
    forms += testing::PrintToString(std::pair(error.place.line, error.place.column)) + error.what;
  }
  return forms;
}

TEST(Reader, ChecksAFormAsItReadsIt) {
  // The long numbers lie on both sides of the largest double, about 1.8e308: 309 nines are too
  // large, while 300 nines with 400 decimals fit. The number of characters alone therefore cannot
  // decide.
  std::vector<std::string> texts = {
      "(a(b)()\"c\"d;e\n)f",
      "((1 . (2)) (a .b))",
      "a\n  (b (c)",
      "(a))",
      "(1e999) x",
      "(a b . c)",
      "(a . b c)",
      "(a . b",
      "\"q\\\"",
      "(2E999 x)",
      "(-1e400i)",
      "(1e-999 0.5e2)",
      "1" + std::string(299, '0'),
      std::string(309, '9') + " x",
      "(" + std::string(300, '9') + "." + std::string(400, '9') + ")",
      std::string(Reader::kMaxNesting + 1, '(') + std::string(Reader::kMaxNesting + 1, ')') + " z",
      "(a (b ; c)\n 1.5) -e +e5 .e1 .. x. 2i) (",
      "((a)\n(b . c))",
      std::string(40, '(') + "a" + std::string(40, ')'),
      std::string(30, '(') + "-1E999i" + std::string(30, ')'),
      "(x 1" + std::string(300, '0') + ")",
      "(x " + std::string(301, 'a') + ")"};
  // The second alphabet makes longer texts, mostly of lists of words and numbers.
  constexpr std::string_view kAlphabets[] = {"(((  ))).\"\\;1e-a\n@", "((  ))..;\n1eEi+-ab"};
  // The fixed seed gives the same texts on every run.
  std::mt19937 random(2);
  for (const std::size_t longest : {13, 40}) {
    // The comparison serves as the index: 13 picks the first alphabet and 40 the second.
    const std::string_view alphabet = kAlphabets[longest > 13];
    for (int round = 0; round < 3000; ++round) {
      // The reference is used up before the next `emplace_back`, which may move the strings.
      std::string& text = texts.emplace_back(random() % (longest + 1), ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
    }
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(pass_over_all(text, true), pass_over_all(text, false)) << text;
  }
}

// Words are scanned several characters at a time, and blanks one at a time only where there are
// several, so every length of word meets every character that ends it, and the end of the text.
TEST(Reader, EndsAWordWhereverItsEndFalls) {
  for (int length = 1; length <= 10; ++length) {
    for (const std::string_view after :
         {"", " ", "\t", "\n", "\v", "\f", "\r", "(", ")", ";", "\"", "  ", " ;c\n"}) {
      // For length 3 this is `ww1`; for length 1 it is the number `1`.
      const std::string word = std::string(length - 1, 'w') + "1";
      const std::string text = " " + word + std::string(after);
      for (const bool checking : {false, true}) {
        Reader reader(gc(), text);
        ASSERT_TRUE(checking ? reader.skip() : reader.next() != nullptr);
        EXPECT_EQ(reader.form_text(), word) << length << " " << after;
        // The word starts at offset 1, after the blank, and its tag is 2: tags count from one,
        // which leaves zero for a form without a place.
        EXPECT_EQ(reader.form_tag(), 2) << length << " " << after;
      }
      // Only blanks, or a comment that ends with its line, may stand around the word in the list
      // below. With nothing after it the word would run into the `x`, and a bracket, quote or open
      // comment would change the list.
      if (after.empty() || (after.find_first_of("()\";") != after.npos && after != " ;c\n")) {
        continue;
      }
      const std::string list = "(" + std::string(after) + word + std::string(after) + "x )";
      EXPECT_EQ(read_all(list), "(" + word + " x)|") << length << " " << after;
    }
  }
}

TEST(Reader, NamesTheHeadOfTheNextListWithoutReadingIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"  (@show)", "@show"},
      {"(; c\n f x)", "f"},
      {"((f) x)", ""},
      {"(\"f\")", ""},
      {"(. a)", ""},
      {"f", ""},
      {"()", ""},
      {"", ""},
  };
  for (const auto& [text, head] : cases) {
    Reader reader(gc(), text);
    EXPECT_EQ(reader.next_list_head(), head) << text;
    // Looking ahead must not move the reader, and what is wrong with a list is reported only when
    // it is read.
    EXPECT_EQ(read_rest(reader), read_all(text)) << text;
  }
}

TEST(Reader, ReadsBackWhatIsPrintedOfAnyTextThatItAccepts) {
  constexpr std::string_view kAlphabet = "(((  ))).\"\\;1e-a";
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 12, ' ');
    for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
    sAnyval* value = parseAnyval(gc(), text);
    // Most random texts are not one complete form and are skipped.
    if (value == nullptr) continue;
    // The printed value is compared, not the text, because printing may space or spell a form
    // differently.
    EXPECT_EQ(show(read(show(value))), show(value));
  }
}

TEST(Replacer, FillsHolesAndSpellsKeywords) {
  const Replacer replacer(gc());
  sAnyval* hole = read("(x)");
  // The holes are numbered from zero in the order of the values passed, so `%replace1` takes the
  // 2. Any other word with a percent sign has it turned into a dash.
  auto* form =
      as<sList>(replacer.Replace(" (%lambda() ( %other %replace1 %replace0)) ", hole, read("2")));
  EXPECT_EQ(show(form), "(-lambda () (-other 2 (x)))");
  // Compares pointers: the keyword has to be the shared object itself, not just a name spelled
  // like it.
  EXPECT_EQ(form->_list->_hd, lambda_sUnIdent);
  EXPECT_EQ(form->_error, 0);
  // A text that is only a hole gives back the very value passed in, not a copy.
  EXPECT_EQ(replacer.Replace("%replace0", hole), hole);
  // A hole without a value, a malformed number, an unclosed list, a second form and an empty text
  // each give null.
  for (const char* bad : {"%replace1", "%replace", "%replace0x", "(a", "a b", ""}) {
    EXPECT_EQ(replacer.Replace(bad, hole), nullptr) << bad;
  }
}

TEST(Chains, MergeWithoutChangingTheirOperands) {
  auto* front = as<sList>(read("(a b a)"));
  const sCons* back = as<sList>(read("(c b)"))->_list;
  // Appending keeps duplicates, while `UniqueifyList` keeps the first of each name: a b a and c b
  // become a b c.
  EXPECT_EQ(show(aList::mk(gc(), cAppendToList(gc(), front->_list, back))), "(a b a c b)");
  EXPECT_EQ(show(aList::mk(gc(), UniqueifyList(gc(), front->_list, back))), "(a b c)");
  // Had `back` been linked to the end of the first chain itself, this would print five names.
  EXPECT_EQ(show(front), "(a b a)");
}

}  // namespace
}  // namespace rekon::test
