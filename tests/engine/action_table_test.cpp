// The incremental core by itself, with actions that only add up names.
#include <gmock/gmock.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <span>

#include "engine/action_chain_table.h"
#include "engine/environments.h"
#include "platform/collector/handles.h"
#include "platform/values/constructors.h"
#include "platform/values/shared.h"
#include "support/list.h"
#include "tests/fixtures/fixtures.h"

namespace rekon {
namespace {

using test::gc;
using testing::ElementsAre;
using testing::IsEmpty;

class ActionTable : public testing::Test {
 protected:
  // Defines `name` as `constant` plus the values of `reads`, of which a missing one counts 0.
  struct Line final : Position, Action {
    Line(ActionTable& sheet, int number) : sheet(sheet), number(number) {}

    bool Precedes(const Position* other) const override {
      return other == nullptr || number < static_cast<const Line*>(other)->number;
    }
    void BeginUse() override { ++sheet.uses; }
    rekon::Environment* Environment() override {
      return sheet.table->tracking_env(make_positional_env(gc(), sheet.table.get(), this));
    }
    void EndUse() override { --sheet.uses; }
    Position* Previous() const override { return sheet.line(number - 1); }
    Position* Next() const override { return sheet.line(number + 1); }
    void Invalidated() override { sheet.told.push_back(number); }
    bool IsBuiltIn() const override { return built_in; }

    const sCons* defined_names() override { return make_list(gc(), aIdentifier::mk(gc(), name)); }
    const sCons* inputs() override {
      if (!sheet.announce_inputs) return nullptr;
      ChainBuilder names(gc());
      for (const auto& read : reads) names.append(aIdentifier::mk(gc(), read + "-rf-"));
      known_inputs = names.cells();
      return names.cells();
    }
    StepResult step(rekon::Environment* env) override {
      sheet.ran.push_back(number);
      rekon::Environment* built_ins =
          sheet.table->built_in_tracking_env(make_positional_env(gc(), sheet.table.get(), this));
      for (const auto& name : asked) built_ins->lookup(name.c_str());
      double sum = constant;
      sAnyval* error = nullptr;
      for (const auto& read : reads) {
        sAnyval* value = env->lookup(read.c_str());
        if (is<sError>(value)) error = value;
        if (is<sComplex>(value)) sum += as<sComplex>(value)->data.rp;
      }
      if (outcome) return StepResult::done(outcome());
      return StepResult::done(error != nullptr ? error : make_number(gc(), sum));
    }

    ActionTable& sheet;
    int number;
    std::string name;
    double constant = 0;
    std::vector<std::string> reads;
    // Asked of what is built in, before the reads; a name among both is one entry for the two.
    std::vector<std::string> asked;
    std::function<sAnyval*()> outcome;
    ConsHandle known_inputs;
    bool built_in = false;
  };

  ~ActionTable() override { EXPECT_EQ(uses, 0); }

  Line* line(int number) {
    return number >= 0 && number < std::ssize(lines) ? &lines[number] : nullptr;
  }

  Line& set(int number, std::string name, double constant, std::vector<std::string> reads = {}) {
    while (line(number) == nullptr) lines.emplace_back(*this, lines.size());
    Line& target = lines[number];
    if (!replace) table->remove(&target);
    target.name = name;
    target.constant = constant;
    target.reads = reads;
    if (replace) {
      const ActionChainTable::Posting posting{&target, true};
      table->replace(&target, std::span(&posting, 1));
    } else {
      table->add(&target, &target, true);
    }
    return target;
  }

  // Each line reads the `width` lines above it.
  void set_ladder(int length, int width) {
    for (int k = 0; k < length; ++k) {
      std::vector<std::string> reads;
      for (int back = 1; back <= width; ++back) reads.push_back("x" + std::to_string(k - back));
      set(k, "x" + std::to_string(k), width == 1, reads);
    }
  }

  std::string value(int number) { return test::show(table->value_at(line(number))); }

  std::deque<Line> lines;
  std::unique_ptr<ActionChainTable> table = std::make_unique<ActionChainTable>(gc());
  std::vector<int> told, ran;
  int uses = 0;
  bool announce_inputs = true;
  bool replace = false;  // Whether `set` replaces, or removes and adds.
};

TEST_F(ActionTable, AWaveEndsAtTheNextDefinitionAndTellsDependantsFirstAndOnce) {
  set(0, "x", 1);
  set(1, "y", 0, {"x"});
  set(2, "z", 0, {"x", "y"});
  set(3, "x", 7);
  set(4, "w", 0, {"x"});
  set(5, "v", 0, {"z-f-"});
  EXPECT_THAT(ran, IsEmpty());
  EXPECT_EQ(value(5), "2");
  EXPECT_EQ(value(4), "7");

  ran.clear();
  table->remove(line(0));
  EXPECT_THAT(told, ElementsAre(5, 2, 1));
  EXPECT_THAT(ran, IsEmpty());
  EXPECT_EQ(table->cached_value_at(line(1)), nullptr);
  EXPECT_EQ(value(4), "7");
  EXPECT_EQ(value(5), "0");
  EXPECT_THAT(ran, ElementsAre(1, 2, 5));
  EXPECT_EQ(value(0), "\"-PLACEHOLDER\"");

  told.clear();
  table->invalidate_all();
  EXPECT_THAT(told, ElementsAre(5, 4, 3, 2, 1));
}

// A built-in variable's readers may stand anywhere, itself among them. Its removal still tells no
// reader behind the next definition, although the wave comes back to the site that is going.
TEST_F(ActionTable, TheRemovalOfABuiltInThatReadsItsOwnNameStopsAtTheNextDefinition) {
  set(0, "a", 1, {"a"}).built_in = true;
  set(1, "a", 5);
  set(2, "w", 0, {"a"});
  EXPECT_EQ(value(0), "1");
  EXPECT_EQ(value(2), "5");
  told.clear();
  table->remove(line(0));
  EXPECT_THAT(told, ElementsAre(0));
  EXPECT_EQ(value(2), "5");
}

// The readers of a built-in variable alone, and those that asked for it and read the name in the
// view as well, are kept apart from the others. A change of the built-in variable reaches those in
// the view up to the next definition in their order, and then every reader of the variable; a
// definition in the worksheet reaches only those in the view below it. Each case removes the lines
// given and then edits a line, which sends the waves of its removal and its addition.
TEST_F(ActionTable, BuiltInReadersAreReachedInTheirPlaceAmongTheOthers) {
  const struct {
    std::vector<int> removed;
    int edited;
    std::vector<int> told;
  } cases[] = {
      {{}, 0, {1, 2, 4, 3, 6, 8, 1, 2, 4, 3, 6, 8}}, {{}, 5, {6, 7, 6, 7}},
      {{2, 6}, 0, {1, 4, 3, 8, 1, 4, 3, 8}},         {{2, 6}, 5, {7, 7}},
      {{1, 4, 7}, 0, {2, 3, 6, 8, 2, 3, 6, 8}},
  };
  for (const auto& [removed, edited, expected] : cases) {
    lines.clear();
    table = std::make_unique<ActionChainTable>(gc());
    const auto reader = [&](int number, std::vector<std::string> reads,
                            std::vector<std::string> asked) {
      set(number, "y" + std::to_string(number), 1, reads).asked = asked;
    };
    set(0, "a", 1).built_in = true;
    reader(1, {"a"}, {});
    reader(2, {"a"}, {"a"});
    reader(3, {}, {"a"});
    reader(4, {"a"}, {});
    set(5, "a", 5);
    reader(6, {"a"}, {"a"});
    reader(7, {"a"}, {});
    reader(8, {}, {"b", "a"});
    for (int k = 1; k <= 8; ++k) value(k);
    for (const int number : removed) table->remove(line(number));
    told.clear();
    Line& line = lines[edited];
    set(edited, line.name, line.constant + 1, line.reads);
    EXPECT_EQ(told, expected) << "edited " << edited << " after removing "
                              << testing::PrintToString(removed);
  }
}

// A step's reads are one dependency for each name, however many other names it read in between:
// an edit tells it as often as it tells a step that read the name once, and after its removal the
// step is told nothing.
TEST_F(ActionTable, ANameReadAgainIsOneDependency) {
  set(0, "a", 1);
  std::vector<std::string> many = {"a"};
  for (int k = 1; k <= 9; ++k) {
    set(k, "b" + std::to_string(k), 1);
    many.push_back("b" + std::to_string(k));
  }
  many.push_back("a");
  set(10, "far", 0, many);
  set(11, "near", 0, {"a", "a"});
  set(12, "once", 0, {"a"});
  EXPECT_EQ(value(10), "11");
  EXPECT_EQ(value(11), "2");
  EXPECT_EQ(value(12), "1");

  const auto times_told = [&](int number) { return std::ranges::count(told, number); };
  told.clear();
  set(0, "a", 5);
  EXPECT_GT(times_told(12), 0);
  EXPECT_EQ(times_told(10), times_told(12));
  EXPECT_EQ(times_told(11), times_told(12));
  EXPECT_EQ(value(10), "19");
  EXPECT_EQ(value(11), "10");

  table->remove(line(10));
  table->remove(line(11));
  told.clear();
  set(0, "a", 2);
  EXPECT_GT(times_told(12), 0);
  EXPECT_EQ(times_told(10), 0);
  EXPECT_EQ(times_told(11), 0);
}

// So is a question of what is built in, however many other questions a step asked in between, and
// whether or not the step then reads the name in the view too: a change of the built-in variable,
// and of a definition in the worksheet, tells each such step as often as one that asked once, in
// the order of the lines, and after its removal the step is told nothing.
TEST_F(ActionTable, ABuiltInVariableAskedAgainIsOneDependency) {
  set(0, "a", 1).built_in = true;
  std::vector<std::string> many = {"a"};
  for (int k = 1; k <= 9; ++k) many.push_back("b" + std::to_string(k));
  many.push_back("a");
  set(1, "far", 0).asked = many;
  set(2, "near", 0, {"a"}).asked = {"a", "b1", "a"};
  set(3, "once", 0).asked = {"a"};
  set(4, "far_in_view", 0, {"a"}).asked = many;
  for (int k = 1; k <= 4; ++k) value(k);

  told.clear();
  set(0, "a", 2);
  EXPECT_EQ(told, std::vector<int>({2, 4, 1, 3, 2, 4, 1, 3}));
  EXPECT_EQ(value(2), "2");

  set(5, "a", 7);
  set(6, "late", 0, {"a"}).asked = {"a", "b1"};
  EXPECT_EQ(value(6), "7");
  told.clear();
  set(5, "a", 8);
  EXPECT_EQ(told, std::vector<int>({6, 6}));
  EXPECT_EQ(value(6), "8");

  for (int k = 1; k <= 4; ++k) table->remove(line(k));
  table->remove(line(6));
  told.clear();
  set(0, "a", 3);
  set(5, "a", 9);
  EXPECT_THAT(told, IsEmpty());
}

// A name with a font prefix reads the built-in variable of its plain name, whatever the worksheet
// defines in between: a change of that variable tells the step, and so does one of the name itself,
// but a definition of the plain name in the worksheet does not.
TEST_F(ActionTable, AFontPrefixReadsTheBuiltInVariableOfThePlainName) {
  set(0, "a", 1).built_in = true;
  set(1, "a", 2);
  set(2, "styled", 0, {"_FONT_1_a"});
  set(3, "plain", 0, {"a"});
  value(2);
  value(3);
  const auto cases = {std::pair{0, std::vector<int>{2, 2}}, {1, {3, 3}}};
  for (const auto& [edited, expected] : cases) {
    told.clear();
    set(edited, "a", 4);
    EXPECT_EQ(told, expected) << "edited " << edited;
    value(2);
    value(3);
  }
  table->remove(line(2));
  told.clear();
  set(0, "a", 5);
  EXPECT_THAT(told, IsEmpty());
}

// A step that asks whether a name is built in, reads it in the view, then reads many others and at
// last the same name with a font prefix, is one reader of the name in the view and one of its
// built-in variable, through every edit, until it goes.
TEST_F(ActionTable, AReaderOfANameBothWaysIsOneReaderOfEach) {
  set(0, "a", 1).built_in = true;
  std::vector<std::string> reads = {"a"};
  for (int k = 1; k <= 9; ++k) {
    set(k, "c" + std::to_string(k), 0);
    reads.push_back("c" + std::to_string(k));
  }
  reads.push_back("_FONT_1_a");
  set(10, "a", 2);
  set(11, "both", 0, reads).asked = {"a"};
  set(12, "plain", 0, {"a"});
  EXPECT_EQ(value(11), "2");
  EXPECT_EQ(value(12), "2");
  const struct {
    int edited;
    std::vector<int> told;
    std::string both, plain;
  } cases[] = {
      {10, {11, 12, 11, 12}, "3", "3"}, {10, {11, 12, 11, 12}, "4", "4"}, {0, {11, 11}, "4", "4"}};
  for (const auto& [edited, expected, both, plain] : cases) {
    told.clear();
    set(edited, "a", lines[edited].constant + 1);
    EXPECT_EQ(told, expected) << "edited " << edited;
    EXPECT_EQ(value(11), both);
    EXPECT_EQ(value(12), plain);
  }
  table->remove(line(11));
  told.clear();
  set(0, "a", 1);
  set(10, "a", 2);
  EXPECT_EQ(told, std::vector<int>({12, 12}));
}

// Steps that asked about a name which nothing defined, and read it in the view, are its readers
// when a definition of it comes, in their order among the others, and through every later edit.
TEST_F(ActionTable, ReadersOfANameThatNothingDefinedAreReachedWhenItIsDefined) {
  const auto reader = [&](int number, std::vector<std::string> asked) {
    set(number, "y" + std::to_string(number), 1, {"a"}).asked = asked;
  };
  reader(1, {"a"});
  reader(2, {});
  reader(3, {"b", "a"});
  reader(5, {"a"});
  reader(6, {});
  for (const int k : {1, 2, 3, 5, 6}) EXPECT_EQ(value(k), "1");
  const struct {
    int edited;
    double constant;
    std::vector<int> told;
    std::string above, below;
  } cases[] = {{4, 2, {5, 6}, "1", "3"},
               {4, 3, {5, 6, 5, 6}, "1", "4"},
               {0, 5, {1, 2, 3}, "6", "4"},
               {0, 6, {1, 2, 3, 1, 2, 3}, "7", "4"}};
  for (const auto& [edited, constant, expected, above, below] : cases) {
    told.clear();
    set(edited, "a", constant);
    EXPECT_EQ(told, expected) << "edited " << edited;
    EXPECT_EQ(value(1), above);
    EXPECT_EQ(value(3), above);
    EXPECT_EQ(value(5), below);
  }
  table->remove(line(4));
  EXPECT_EQ(value(5), "7");
}

TEST_F(ActionTable, RandomEditsGiveWhatReadingFromTheTopGives) {
  constexpr int kLines = 12;
  std::mt19937 random(1);
  const auto any_name = [&] { return std::string(1, 'a' + random() % 4); };
  for (int k = 0; k < kLines; ++k) set(k, any_name(), 1);
  std::map<int, std::string> shown;
  for (int round = 0; round < 1000; ++round) {
    const int edited = random() % kLines;
    announce_inputs = random() % 2;
    set(edited, any_name(), random() % 9, {any_name(), any_name()});
    shown.erase(edited);
    for (const int stale : std::exchange(told, {})) shown.erase(stale);

    std::map<std::string, double> model;
    for (Line& each : lines) {
      double sum = each.constant;
      for (const auto& read : each.reads) sum += model[read];
      model[each.name] = sum;
      if (!shown.contains(each.number) && random() % 3 == 0)
        shown[each.number] = value(each.number);
      if (!shown.contains(each.number)) continue;
      ASSERT_EQ(shown[each.number], test::show(make_number(gc(), sum))) << "round " << round;
    }
  }
}

// Whether the line keeps its name or not, and its chain with it or not.
TEST_F(ActionTable, AReplacementTellsAndComputesWhatARemovalAndAnAdditionWould) {
  constexpr int kLines = 10;
  const auto history = [&](bool replacing) {
    lines.clear();
    table = std::make_unique<ActionChainTable>(gc());
    told.clear();
    ran.clear();
    replace = replacing;
    std::mt19937 random(7);
    const auto any_name = [&] { return std::string(1, 'a' + random() % 3); };
    std::vector<std::string> seen;
    for (int k = 0; k < kLines; ++k) set(k, any_name(), 1, {any_name()});
    for (int round = 0; round < 500; ++round) {
      set(random() % kLines, any_name(), random() % 9, {any_name(), any_name()});
      for (int k = 0; k < kLines; ++k) {
        if (random() % 2 == 0) seen.push_back(value(k));
      }
      seen.push_back(testing::PrintToString(std::exchange(told, {})));
      seen.push_back(testing::PrintToString(std::exchange(ran, {})));
    }
    return seen;
  };
  EXPECT_EQ(history(true), history(false));
}

TEST_F(ActionTable, ACircumstantialResultServesOneInquiryOnly) {
  const std::function<sAnyval*()> outcomes[] = {
      [] { return aError::mk(gc(), "interrupted"); },
      [] { return sError_OutOfMemory; },
      []() -> sAnyval* { throw std::bad_alloc(); },
      [] { return nullptr; },
  };
  set_ladder(40, 2);
  for (const auto& outcome : outcomes) {
    table->invalidate_all();
    ran.clear();
    lines[0].outcome = outcome;
    table->value_at(line(39));
    EXPECT_LE(ran.size(), 40u);
    EXPECT_EQ(table->cached_value_at(line(39)), nullptr);
    lines[0].outcome = [] { return sComplexOne; };
    EXPECT_EQ(value(39), "102334155");
  }
}

TEST_F(ActionTable, AStackOverflowOfARegionsOwnMakingIsMemoised) {
  set(0, "x", 0).outcome = [] { return aError::mk(gc(), "stack overflow"); };
  set(1, "y", 0, {"x"});
  value(1);
  value(1);
  EXPECT_THAT(ran, ElementsAre(0, 1));
}

TEST_F(ActionTable, AResultWhoseInputChangedMeanwhileIsNotKept) {
  set(0, "x", 1);
  set(2, "y", 0, {"x"}).outcome = [&] {
    set(1, "x", 5);
    return sComplexOne;
  };
  EXPECT_EQ(value(2), "1");
  EXPECT_THAT(told, ElementsAre(2));
  lines[2].outcome = nullptr;
  EXPECT_EQ(value(2), "5");
}

class LongChain : public ActionTable {
 protected:
  static constexpr int kLength = 100'000;

  void SetUp() override {
    if (std::getenv("REKON_GC_STRESS") != nullptr) GTEST_SKIP() << "far too many collections";
    set_ladder(kLength, 1);
  }
};

TEST_F(LongChain, NeedsNoMachineStack) {
  EXPECT_EQ(value(kLength - 1), "100000");
  table->remove(line(0));
  EXPECT_EQ(told.size(), kLength - 1u);
  EXPECT_EQ(value(kLength - 1), "99999");
}

TEST_F(LongChain, OfUnannouncedReadsOverflowsButRecovers) {
  announce_inputs = false;
  EXPECT_EQ(value(kLength - 1), "error: stack overflow");
  ran.clear();
  for (Line& each : lines) table->value_at(&each);
  EXPECT_EQ(ran.size(), lines.size());
  EXPECT_EQ(value(kLength - 1), "100000");
}

}  // namespace
}  // namespace rekon
