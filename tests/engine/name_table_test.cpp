// The table of names, against a plain set: texts come and go in every order, with the table
// growing and its removals closing the gaps they leave.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dependency_graph.h"
#include "platform/values/text_hash.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// Of the texts that follow one another, a third crowd the last slots of a table of 512, which it
// is when it holds most of them, so that runs of taken slots wrap around its end.
std::vector<std::string> texts() {
  constexpr int kTexts = 380;
  std::vector<std::string> chosen;
  for (int k = 0; std::ssize(chosen) < kTexts; ++k) {
    std::string text = "n" + std::to_string(k);
    const bool crowds = (text_hash(text) & 511) >= 500;
    if (crowds || std::ssize(chosen) % 3 != 0) chosen.push_back(std::move(text));
  }
  return chosen;
}

TEST(NameTable, FindsWhatItHoldsAndNothingElse) {
  const std::vector<std::string> all = texts();
  NameTable names(gc());
  std::set<std::string> held;
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
  for (int round = 0; round < 20'000; ++round) {
    const std::string& text = all[pick(random)];
    if (random() % 6 != 0) {  // Most are held, which keeps the table some two thirds full.
      Name* name = names.intern(text);
      ASSERT_EQ(name->text(), text);
      EXPECT_EQ(names.intern(text), name) << "interned twice: " << text;
      held.insert(text);
    } else if (Name* name = names.find(text)) {
      names.prune(name);
      EXPECT_TRUE(name->pruned);
      held.erase(text);
    }
    if (round % 10 == 0) {
      for (const std::string& probe : all) {
        const Name* found = names.find(probe);
        ASSERT_EQ(found != nullptr, held.contains(probe)) << probe << " in round " << round;
        if (found != nullptr) {
          EXPECT_EQ(found->text(), probe);
        }
      }
    }
  }
}

// The hash reads the text in words that may overlap, by its length: every byte must count, at
// every length, or texts that differ in that byte alone would share a chain of slots.
TEST(NameTable, TheHashReadsEveryByteAtEveryLength) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text(length, 'a');
    for (std::size_t k = 0; k < length; ++k) text[k] = static_cast<char>('a' + k % 26);
    const std::size_t hash = text_hash(text);
    EXPECT_EQ(text_hash(std::string(text)), hash);
    EXPECT_NE(text_hash(text + 'a'), hash) << "length " << length;
    for (std::size_t k = 0; k < length; ++k) {
      std::string changed = text;
      changed[k] ^= 0x01;
      EXPECT_NE(text_hash(changed), hash) << "byte " << k << " of " << length;
      changed[k] = static_cast<char>(text[k] ^ 0x80);
      EXPECT_NE(text_hash(changed), hash) << "high bit of byte " << k << " of " << length;
    }
  }
}

// The last name found is tried first, by its text alone: a text of the same length that differs
// from it in any one byte, at any length, is another name.
TEST(NameTable, TheLastNameFoundIsNotTakenForAnotherOfItsLength) {
  NameTable names(gc());
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string text(length, 'a');
    for (std::size_t k = 0; k < length; ++k) text[k] = static_cast<char>('a' + k % 26);
    Name* const name = names.intern(text);
    for (std::size_t k = 0; k < length; ++k) {
      std::string changed = text;
      changed[k] ^= 0x01;
      ASSERT_EQ(names.find(text), name);
      EXPECT_EQ(names.find(changed), nullptr) << "byte " << k << " of " << length;
      ASSERT_EQ(names.find(text), name);
      Name* const other = names.intern(changed);
      EXPECT_NE(other, name) << "byte " << k << " of " << length;
      EXPECT_EQ(other->text(), changed);
      ASSERT_EQ(names.find(text), name);
      EXPECT_EQ(names.intern(changed), other);
      names.prune(other);
    }
  }
}

// A site keeps its first names in place and the rest in a list; each goes in where it is put,
// wherever that falls.
TEST(Sites, ListTheirNamesInTheOrderTheyWereGiven) {
  NameTable names(gc());
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    Site site{};
    std::vector<Name*> model;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < count; ++k) {
      const std::size_t place = random() % (model.size() + 1);
      Name* name = names.intern("n" + std::to_string(k));
      site.insert_name(gc(), place, name);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(place), name);
      std::vector<Name*> listed;
      site.for_each_name([&](Name* each) { listed.push_back(each); });
      ASSERT_EQ(listed, model) << "round " << round << ", name " << k;
    }
  }
}

}  // namespace
}  // namespace rekon::test
