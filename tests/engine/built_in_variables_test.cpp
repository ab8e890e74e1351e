/*
 * Checks how values set through `settings` reach the regions of a worksheet and come back out of
 * it. A typical test adds regions, asks for their values, changes a variable, and then compares
 * both the regions that `sink` reports as stale and the values computed afterwards. Regions are
 * computed before the change where the test is about a result that has to be dropped. The stale
 * reports are taken out of `sink` as they are checked, so each expectation covers what happened
 * since the last one, and their order matters wherever `ElementsAre` is used.
 */
#include "interfaces/units.h"
#include "tests/engine/worksheet.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

class BuiltIns : public Worksheet {
 protected:
  void define(const char* name, const char* text) { settings->DefineVariable(name, read(text)); }

  // Any result code other than S_OK reads as "missing", while a variable whose evaluation fails
  // still gives S_OK and shows its error text.
  std::string variable(const char* name) {
    sAnyval* result = nullptr;
    return settings->GetVariableValue(name, &result) == S_OK ? show(result) : "missing";
  }
};

TEST_F(BuiltIns, StandAboveAllRegionsAndReachJustTheirReaders) {
  const auto reader = add("(-mult 2 TOL)");
  const auto other = add("1");
  // This failed lookup counts as a read too: the reader must be told when TOL first gets a value.
  EXPECT_EQ(value(reader), "error: undefined variable");
  value(other);
  settings->SetTOL(0.5);
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(reader));
  EXPECT_EQ(value(reader), "1");
  settings->SetTOL(4);
  EXPECT_EQ(value(reader), "8");
  EXPECT_THAT(sink.take(kStatusStale), Not(Contains(other)));

  RequestHandle top;
  server->addBefore(kFirstRequest, request("(-DEFINE TOL (-plus TOL 1))"), &top);
  // The new top region reads the built-in 4 and defines 5 for the regions below, so the reader
  // gives 2 * 5 = 10 while the variable itself stays 4.
  EXPECT_EQ(value(reader), "10");
  EXPECT_EQ(variable("TOL"), "4");
}

// A name that turns into a built-in variable, or stops being one, changes what is compiled into its
// readers. Each reader, computed before the change and asked again after it, must answer as the
// same region added afresh does.
TEST_F(BuiltIns, ThatComeOrGoReachTheCompiledCodeOfTheirReaders) {
  struct Change {
    const char* name;
    const char* value;  // Null removes the variable.
  };
  // In the first case both names appear, p as an error and q as a range. In the other two q stays
  // a range throughout, and just p comes or goes behind a worksheet definition that itself fails.
  const struct {
    std::vector<Change> before;
    const char* above;
    std::vector<Change> after;
  } cases[] = {
      {{}, "-PLACEHOLDER", {{"p", "(error \"boom\")"}, {"q", "(-range 1 2)"}}},
      // The worksheet's own definition of p does not keep the change from the reader below it.
      {{{"q", "(-range 1 2)"}}, "(-DEFINE p (-plus nothing 1))", {{"p", "1"}}},
      {{{"p", "1"}, {"q", "(-range 1 2)"}}, "(-DEFINE p (-plus nothing 1))", {{"p", nullptr}}},
  };
  const auto apply = [&](const std::vector<Change>& changes) {
    for (const auto& [name, text] : changes) {
      if (text != nullptr) {
        define(name, text);
      } else {
        settings->UndefineVariable(name);
      }
    }
  };
  constexpr const char* reader = "(-DEFINE y (-plus p q))";
  for (int k = 0; const auto& [before, above, after] : cases) {
    apply(before);
    const auto first = add(above);
    const auto incremental = add(reader);
    // The value is asked for before the change so that there is an earlier result to outdate;
    // without this the reader would first be computed after the change, just like `fresh`.
    value(incremental);
    apply(after);
    const auto fresh = add(reader);
    EXPECT_EQ(value(incremental), value(fresh)) << "case " << k++;
    // Regions and variables go at the end of each round, as the cases share one worksheet and a
    // leftover definition of p would change the next one.
    for (const auto h : {fresh, incremental, first}) server->remove(h, nullptr);
    for (const char* name : {"p", "q"}) settings->UndefineVariable(name);
  }
}

TEST_F(BuiltIns, AreReadBackWithTheirTypes) {
  double real = 1;
  int whole = 1;
  // Both variables start at 1 so that the 0 expected with S_FALSE must have been written by the
  // getter.
  EXPECT_EQ(settings->GetCTOL(&real), S_FALSE);
  EXPECT_EQ(real, 0);
  EXPECT_EQ(settings->GetORIGIN(&whole), S_FALSE);
  EXPECT_EQ(whole, 0);
  settings->SetCTOL(0.25);
  EXPECT_EQ(settings->GetCTOL(&real), S_OK);
  EXPECT_EQ(real, 0.25);
  // A whole-number getter refuses 1.5 with S_FALSE and 0, but takes 2.99999999999 as 3, so a tiny
  // rounding error does not hide the value.
  define("ORIGIN", "1.5");
  EXPECT_EQ(settings->GetORIGIN(&whole), S_FALSE);
  EXPECT_EQ(whole, 0);
  define("ORIGIN", "2.99999999999");
  EXPECT_EQ(settings->GetORIGIN(&whole), S_OK);
  EXPECT_EQ(whole, 3);
  settings->SetPRNCOLWIDTH(8);
  settings->SetPRNPRECISION(4);
  settings->GetPRNCOLWIDTH(&whole);
  EXPECT_EQ(whole, 8);
  settings->SetCWD("/somewhere");
  // A null value still defines the name: it shows as 0 in the matrix below rather than as an
  // undefined variable.
  settings->SetVariable("nothing", nullptr);
  settings->SingleDefine("single", read("7"));
  EXPECT_EQ(evaluate("(-mkMatrix 1 4 CWD nothing single PRNPRECISION)"), "[\"/somewhere\" 0 7 4]");
}

TEST_F(BuiltIns, InputsGoInAtTheTopAndOutputsComeFromTheEnd) {
  // Input 1 is read as in1, so out2 is 21 after the first region and 42 after the second. The
  // output gives the last definition, while asking at `first` gives the one that holds there.
  settings->DefineInput(1, read("20"));
  const auto first = add("(-DEFINE out2 (-plus in1 1))");
  add("(-DEFINE out2 (-mult out2 2))");
  sAnyval* result = nullptr;
  EXPECT_EQ(settings->GetOutput(1, &result), S_FALSE);
  EXPECT_EQ(settings->GetOutput(2, &result), S_OK);
  EXPECT_EQ(show(result), "42");
  EXPECT_EQ(settings->GetVariableValueAt(first, "out2", &result), S_OK);
  EXPECT_EQ(show(result), "21");
}

TEST_F(BuiltIns, SeedAndUnitSystemInvalidateEverything) {
  const auto random = add("(rnd 1)");
  const auto length = add("(-mult 1 m)");
  const std::string first_draw = value(random);
  settings->SetSeed(2);
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(length, random));
  EXPECT_NE(value(random), first_draw);
  // Seed 0 ends up as seed 1, which is also what the first draw used, so the draw comes back.
  settings->SetSeed(0);
  EXPECT_EQ(value(random), first_draw);
  int seed = 0;
  settings->GetSeed(&seed);
  EXPECT_EQ(seed, 1);

  EXPECT_EQ(value(length), "1 m");
  sink.events.clear();
  // No event is expected here, although the length has been computed; NO_UNITS below does change
  // it, since m is then no longer defined.
  settings->SetUnitSystem(SI_SYSTEM);
  EXPECT_THAT(sink.events, IsEmpty());
  settings->SetUnitSystem(NO_UNITS);
  EXPECT_EQ(value(length), "error: undefined variable");
}

TEST_F(BuiltIns, ANewSeedTellsTheRegionsThatPostFromTheLastUp) {
  const auto first = add("(rnd 1)");
  const auto gone = add("2");
  add("-PLACEHOLDER");
  const auto last = add("(-plus 1 2)");
  server->remove(gone, nullptr);
  sink.events.clear();
  settings->SetSeed(2);
  // The removed region and the placeholder are missing from the list, and the rest come bottom
  // first.
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(last, first));
  server->remove(last, nullptr);
  settings->SetSeed(3);
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(first));
}

TEST_F(BuiltIns, TheAnchorMayGoWhileActionsPostedUnderItRemain) {
  define("a", "1");
  define("b", "2");
  define("c", "3");
  const auto shown = add("(-plus a 1)");
  settings->UndefineVariable("c");
  // With c gone, this removal takes b away but must leave a, which `shown` still reads as 1 + 1 =
  // 2. Variables must remain definable afterwards, as the last step shows.
  server->remove(kFirstRequest, nullptr);
  EXPECT_EQ(variable("b"), "missing");
  EXPECT_EQ(value(shown), "2");
  settings->UndefineVariable("a");
  EXPECT_EQ(value(shown), "error: undefined variable");
  define("a", "5");
  EXPECT_EQ(value(shown), "6");
}

TEST_F(BuiltIns, MayReferToLaterOnesButNotToThemselves) {
  define("a", "(-plus a 1)");
  EXPECT_EQ(variable("a"), "error: undefined variable");
  define("b", "(-plus a 1)");
  define("a", "(-plus b 1)");
  EXPECT_EQ(variable("a"), "error: undefined variable");
  EXPECT_EQ(variable("b"), "error: undefined variable");
  // This breaks the circle between a and b. The value of a then follows b, 1 + 1 = 2 and later 2 +
  // 1 = 3, although b was redefined after it.
  define("b", "1");
  EXPECT_EQ(variable("a"), "2");
  define("b", "2");
  EXPECT_EQ(variable("a"), "3");
}

// A reader compiles a built-in variable's value into its code, and so reads both the variable and
// the name in its view: a definition in the worksheet reaches the readers below it, and a new value
// of the variable reaches them all.
TEST_F(BuiltIns, CompiledInReachTheirReadersFromTheWorksheetAndFromAbove) {
  define("p", "1");
  const auto upper = add("(-plus p 1)");
  const auto lower = add("(-plus p 2)");
  EXPECT_EQ(value(upper), "2");
  EXPECT_EQ(value(lower), "3");

  // The definition goes in between the two readers, so just the lower one becomes stale.
  const auto definition = add("(-DEFINE p 10)", upper);
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(lower));
  EXPECT_EQ(value(upper), "2");
  EXPECT_EQ(value(lower), "12");

  // The old value goes and the new one comes, each in a wave of its own.
  define("p", "5");
  // The lower reader is told as well, though the worksheet's p hides the new value and its result
  // stays 10 + 2 = 12.
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(upper, lower, upper, lower));
  EXPECT_EQ(value(upper), "6");
  EXPECT_EQ(value(lower), "12");

  server->remove(upper, nullptr);
  server->remove(definition, nullptr);
  // Without the worksheet's definition the lower reader falls back to the built-in 5, giving 5 + 2
  // = 7.
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(lower));
  EXPECT_EQ(value(lower), "7");
  settings->UndefineVariable("p");
  EXPECT_EQ(value(lower), "error: undefined variable");
}

TEST_F(BuiltIns, AreFollowedThroughAFontPrefix) {
  settings->SetTOL(1);
  add("(-DEFINE TOL 7)");
  const auto shown = add("_FONT_3_TOL");
  // The prefixed name skips the worksheet's 7 and gives the built-in 1.
  EXPECT_EQ(value(shown), "1");
  settings->SetTOL(2);
  EXPECT_THAT(sink.take(kStatusStale), Contains(shown));
  EXPECT_EQ(value(shown), "2");
}

}  // namespace
}  // namespace rekon::test
