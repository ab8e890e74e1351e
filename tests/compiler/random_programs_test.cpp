// Random programs, full of errors and effects, must do the same with the flow-graph passes as
// without them; and the scan for free names must find in them what the compiler finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "compiler/tree/driver.h"
#include "tests/compiler/harness.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// Expands each `#` and letter by a random rule of that letter, and by its first once deep enough.
class Generator {
 public:
  // The same seed gives the same program under any standard library, because the sequence of
  // std::mt19937 is fixed by the standard and rules are picked with % rather than with a library
  // distribution. A failure can thus be run again from its seed.
  explicit Generator(unsigned seed) : random_(seed) {}

  // Depth falls by one at each level and may go below zero. The recursion ends because no first
  // rule leads back to its own letter: L gives #S, S gives an assignment of #E, E gives #N, and N
  // ends in a name or a number. A new letter must keep to this.
  std::string expand(std::string_view rule, int depth) {
    std::string text;
    for (std::size_t i = 0; i < rule.size(); ++i) {
      if (rule[i] != '#') {
        text += rule[i];
        continue;
      }
      // The increment steps from the # to its letter, which the next line reads again. Every #
      // must therefore be followed by a letter of the table.
      const std::vector<std::string_view>& rules = rules_of(rule[++i]);
      // These three stay random at any depth, since they end in a name or number within two steps.
      // Otherwise every deep program would speak only of x and a.
      const bool is_leaf = rule[i] == 'X' || rule[i] == 'A' || rule[i] == 'N';
      text += expand(rules[depth > 0 || is_leaf ? random_() % rules.size() : 0], depth - 1);
    }
    return text;
  }

 private:
  static const std::vector<std::string_view>& rules_of(char symbol) {
    // An entry written twice is drawn twice as often: #X stands for two of the seven choices of N.
    static const std::map<char, std::vector<std::string_view>> kRules{
        {'X', {"x", "y", "z"}},
        {'A', {"a", "b"}},
        {'N', {"#X", "#X", "k", "1", "2", "five", "zero"}},
        {'E',
         {"#N", "#N", "(-plus #E #E)", "(-sub #E #N)", "(-mult #N #E)", "(-mult five five)",
          "(-div #E (-plus five #N))", "(-div 1 #N)", "(-SUBSCRIPT #A ((-LTHAN #N #N)))",
          "(-SUBSCRIPT #A (k))", "(if #C #E #E)", "(note #E)", "(f #E)", "(call f)", "(g #A #N)",
          "(-onerror #E #E)", "(rnd #N)", "(-div (-plus q (-mult #N len)) len)"}},
        {'C', {"(-LTHAN #N #N)", "(-EQUALS k #N)", "(-AND (-LTHAN #N #N) #E)", "zero", "five"}},
        {'S',
         {"(-localassign #X #E)", "(-localassign #X #E)", "(-localassign #X #N)", "(note #N)",
          "(-localassign (-SUBSCRIPT #A (k)) #E)", "(-localassign #A #A)", "(note #A)",
          "(-localassign q (-plus q (-mult #N len)))", "(-localassign q (-mult #N (if #C m len)))",
          "(-ifblock (((-localassign q s) . (-EQUALS #X 7))) -NA)", "(-sequence (#S #S #S))",
          "(-ifblock ((#S . #C)) -NA)", "(if #C #S #S)", "(-onerror #S (-sequence (#S #S)))",
          "(-for k (-range 1 2) (-sequence (#S #S #L)))",
          "(-for k (-range 2 0) (-sequence (#S #L #S)))",
          "(-let ((n 0)) (-while (-LTHAN n 2) (-sequence ((-localassign n (-plus n 1)) #S #L))))"}},
        {'L',
         {"#S", "#S", "(-ifblock ((-BREAK . #C)) -NA)", "(-ifblock ((-CONTINUE . #C)) -NA)",
          "(-onerror #S (-ifblock ((-BREAK . #E)) -NA))", "(-ifblock (((-return #E) . #C)) -NA)"}},
        {'F',
         {"(-plus t 1)", "(-localassign #X (-plus t #X))", "(if (-LTHAN t 2) (-return y) t)",
          "(-localassign (-SUBSCRIPT a (0)) t)", "(-div 1 t)"}},
    };
    return kRules.at(symbol);
  }

  std::mt19937 random_;
};

// This text is itself a rule: it goes through expand, so that #F gives f another body from seed to
// seed.
constexpr std::string_view kSetUp =
    "(-localassign x 1) (-localassign y five) (-localassign z 2) (-localassign k 1)"
    " (-localassign q len) (-localassign a v) (-localassign b (-mkMatrix 3 1 4 5 6))"
    " (-localassign f (-lambda (t) #F))"
    " (-localassign g (-lambda (w t) (-sequence ((-localassign (-SUBSCRIPT w (1)) t) (-SUBSCRIPT w "
    "(0))))))";
// Reads back the variables that the S rules assign, so that a lost or misplaced store shows in the
// result.
constexpr std::string_view kReport = "(-mkListOfUV x y z q a b)";

std::string notes_of(const std::string& outcome) {
  // From "error: singularity | 1" this keeps "| 1". Without a bar, find gives npos, which min cuts
  // to the length, so that substr returns an empty text instead of throwing.
  return outcome.substr(std::min(outcome.find('|'), outcome.size()));
}

TEST(RandomPrograms, TheFlowGraphPassesChangeNothing) {
  const unsigned count = std::getenv("REKON_GC_STRESS") != nullptr ? 10 : 2000;
  for (unsigned seed = 1; seed <= count; ++seed) {
    // An unused computation may vanish with its error, but not under a guard.
    const bool guarded = seed % 2 == 0;
    const std::string body = "(-sequence (#S #S #S " + std::string(kReport) + "))";
    // The first operand of -onerror is the handler. A guarded program that fails thus reports its
    // variables as they stood at the error.
    const std::string source = Generator(seed).expand(
        "(-sequence (" + std::string(kSetUp) +
            (guarded ? "(-onerror " + std::string(kReport) + body + ")" : body) + "))",
        5);
    SetFlowGraphOptimization(false);
    const std::string plain = evaluate(source);
    SetFlowGraphOptimization(true);
    const std::string optimized = evaluate(source);
    // Where the plain run stops at an error, the optimized one may have dropped the failing
    // computation and gone on. Its notes must then begin with the plain ones but may be longer: "|
    // 1 5" is accepted after "| 1".
    if (!guarded && plain.starts_with("error")) {
      EXPECT_TRUE(notes_of(optimized).starts_with(notes_of(plain))) << source;
    } else {
      EXPECT_EQ(optimized, plain) << source;
    }
  }
}

// Half are without the setting up, so that the names that their loops read and assign come from
// outside.
TEST(RandomPrograms, TheScanForFreeNamesFindsWhatTheCompilerFinds) {
  const unsigned count = std::getenv("REKON_GC_STRESS") != nullptr ? 10 : 1000;
  for (unsigned seed = 1; seed <= count; ++seed) {
    const std::string setup = seed % 2 == 0 ? std::string(kSetUp) : "";
    sAnyval* source = read(Generator(seed).expand("(-sequence (" + setup + "#S #S #S #L))", 5));
    EXPECT_EQ(free_names(source, /*by_scan=*/true), free_names(source, false)) << show(source);
  }
}

}  // namespace
}  // namespace rekon::test
