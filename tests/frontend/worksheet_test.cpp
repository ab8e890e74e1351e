// The front end as a host meets it: made by its ProgID, over the real engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>
#include <string>

#include "interfaces/built_ins.h"
#include "platform/com/activation.h"
#include "platform/com/connection_point.h"
#include "support/sexp.h"
#include "tests/frontend/regions.h"

namespace rekon::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

// Before an engine is set up, calls must answer with an error code. A missing out pointer is told
// first: E_POINTER and not E_FAIL, though there is no engine in either case.
TEST(FrontEnd, NeedsItsEngine) {
  const auto server = create_instance<IRekonServer2>(kFrontEndProgID);
  ASSERT_TRUE(server);
  EXPECT_FALSE(query<IVariableMod>(server));
  EXPECT_TRUE(FAILED(server->Initialize(0, 1, nullptr, nullptr, nullptr, nullptr)));

  IovAllocator* allocator = nullptr;
  EXPECT_EQ(server->GetAllocator(nullptr), E_POINTER);
  EXPECT_EQ(server->GetAllocator(&allocator), E_FAIL);
  EXPECT_EQ(server->addAfter(kLastRequest, region("Given"), nullptr), E_FAIL);
  EXPECT_EQ(query<IBuiltIn>(server)->SetTOL(1), E_FAIL);
}

// Each test gets a new server with the real engine, function library and symbolic component. Tests
// add regions as text, ask for values by handle and hear events through sink_.
class Worksheet : public testing::Test {
 protected:
  void SetUp() override {
    functions_->LoadAllFunctions();
    ASSERT_EQ(server_->Initialize(0, 1, collector(), nullptr, functions_.get(), symbolic_.get()),
              S_OK);
    settings_->SetTOL(1e-9);
    settings_->SetCTOL(1e-6);
    settings_->SetORIGIN(0);
  }
  // Unloading sends stale events, and by now the locals that a reaction may have captured are
  // gone. So the reaction has to go first.
  void TearDown() override {
    sink_.reaction = nullptr;
    server_->Unload();
  }

  // Answers the handle of the last region. The first of a sheet has 1000.
  RequestHandle append(std::initializer_list<std::string_view> texts) {
    RequestHandle h = kNoRequest;
    for (const auto text : texts)
      EXPECT_EQ(server_->addAfter(kLastRequest, region(text), &h), S_OK);
    return h;
  }
  std::string value(RequestHandle h) {
    sAnyval* result = nullptr;
    server_->getValue(h, &result);
    return result != nullptr ? show(result) : "none";
  }
  // atof reads the leading number and ignores a unit after it. It would turn an error text into 0,
  // hence the check before it.
  double number(RequestHandle h) {
    const std::string text = value(h);
    EXPECT_FALSE(text.starts_with("error")) << text;
    return std::atof(text.c_str());
  }
  // Runs `action` from inside the first event of `status` for `h`.
  void once(RequestHandle h, int status, std::function<void()> action) {
    // `done` is set before the action runs, since the action can raise the same event again from
    // inside. The handle and status are compared first, so other events do not use up the one run.
    sink_.reaction = [=, done = false](RequestHandle event_h, int event_status) mutable {
      if (event_h == h && event_status == status && !std::exchange(done, true)) action();
    };
  }

  ComPtr<IFunctionManager> functions_ = create_instance<IFunctionManager>(kFunctionManagerProgID);
  ComPtr<IOvxComponent> symbolic_ = CreateOvxComponent(kSymbolicEngineProgID, collector());
  ComPtr<IRekonServer> server_ = create_instance<IRekonServer>(kFrontEndProgID);
  ComPtr<IBuiltIn> settings_ = query<IBuiltIn>(server_);
  Sink sink_;
  // Members are built in the order of declaration and destroyed in reverse, so the subscription
  // needs to stand after the server and the sink: it ends while both still exist.
  Subscription subscription_{server_.get(), static_cast<IRekonClient*>(&sink_)};
};

TEST_F(Worksheet, ABlockFollowsItsEditsAndKeepsItsUnit) {
  const RequestHandle find = append({"(-DEFINE x (-mult 1 m))", "Given", "(-EQUALS x (-mult 2 km))",
                                     "(-EVAL (Find TOL CTOL 0 x))"});
  server_->update(find, unitModification("km"));
  // The answer is 2 km, so it reads as 2 only while the unit applies; in metres it would be 2000.
  EXPECT_NEAR(number(find), 2, 1e-6);

  server_->remove(1001, nullptr);
  EXPECT_EQ(value(find), "error: OnlyInSolve");
  server_->addBefore(1002, region("Given"), nullptr);
  server_->update(1002, region("(-EQUALS x (-mult 3 km))"));
  // The unit was set once, before the Given was removed. A result of 3 and not 3000 shows that it
  // outlived the error and the new block.
  EXPECT_NEAR(number(find), 3, 1e-6);
  EXPECT_THAT(sink_.other_events, ElementsAre());
}

// y'' = y + 1 with y(0) = 0 and y'(0) = 1 has the solution e^t - 1, which is 1.718281828 at t = 1.
// The answer must not depend on the index at which arrays start.
TEST_F(Worksheet, AnOdeBlockGivesTheSameAnswerUnderAnyOrigin) {
  const RequestHandle answer =
      append({"Given", "(-EQUALS (y'' t) (-plus (y t) 1))", "(-EQUALS (y 0) 0)",
              "(-EQUALS (y' 0) 1)", "(-DEFINE y (ODESolve TOL 0 t 1))", "(-EVAL (y 1))"});
  for (const int origin : {0, 1, -5}) {
    settings_->SetORIGIN(origin);
    EXPECT_NEAR(number(answer), 1.718281828, 1e-5) << origin;
  }
}

// The uses stand above their global definitions. v starts with 1, doubles for i = 1 to 3 into 2, 4
// and 8, and gets 7 at index 4; 6 m by 2 s gives 3 m s^-1. The last region shows 6 although fact
// was set to 0 locally, since the global definition below that gives the name its function back.
TEST_F(Worksheet, WhateverCanBeDefinedCanBeDefinedGlobally) {
  append({"(-EVAL (fact 5))", "(-EVAL v)", "(-EVAL (-div length span))", "(-EVAL TOL)",
          "(-DEFINE fact 0)", "(-GLOBEQ fact (-lambda (n) (if n (-mult n (fact (-sub n 1))) 1)))",
          "(-GLOBEQ (-SUBSCRIPT v (0)) 1)", "(-GLOBEQ i (-range 1 3))",
          "(-GLOBEQ (-SUBSCRIPT v (i)) (-mult 2 (-SUBSCRIPT v ((-sub i 1)))))",
          "(-GLOBEQ (-SUBSCRIPT v (4)) 7)",
          "(-GLOBEQ (-mkMatrix 2 1 length span) (-mkMatrix 2 1 (-mult 6 m) (-mult 2 s)))",
          "(-GLOBEQ TOL (-mult TOL 0))", "(-EVAL (fact 3))"});
  EXPECT_EQ(value(1000), "120");
  EXPECT_EQ(value(1001), "[1; 2; 4; 8; 7]");
  EXPECT_EQ(value(1002), "3 m s^-1");
  EXPECT_EQ(value(1003), "0");
  EXPECT_EQ(value(kLastRequest), "6");
}

// The engine lets go of its requests at once; the regions still leave one by one, and a Given
// that goes last takes the regions above it out of its block on the way.
TEST_F(Worksheet, UnloadingTellsOfWhatEachRegionLeavesBehind) {
  append({"(-DEFINE a 1)", "(-DEFINE b (-plus a 1))", "Given"});
  EXPECT_EQ(value(1001), "(2)");
  sink_.takeStale();
  EXPECT_EQ(server_->Unload(), S_OK);
  EXPECT_THAT(sink_.takeStale(), ElementsAre(1001, 1000));
  // No region is left to ask, so the result stays null.
  EXPECT_EQ(value(1001), "none");
}

TEST_F(Worksheet, ARegionSeesTheNameThatItDefines) {
  append({"(-GLOBEQ a 1)", "(-DEFINE a 2)", "Given"});
  sAnyval* seen = nullptr;
  EXPECT_EQ(settings_->GetVariableValueAt(1000, "a", &seen), S_OK);
  EXPECT_EQ(show(seen), "1");
  EXPECT_EQ(settings_->GetVariableValueAt(1001, "a", &seen), S_OK);
  EXPECT_EQ(show(seen), "2");
  // Inside the block there is no value to give. S_FALSE is a success code, so a caller that only
  // tests FAILED() would take it for an answer.
  EXPECT_EQ(settings_->GetVariableValueAt(1002, "a", &seen), S_FALSE);
}

TEST_F(Worksheet, ASinkThatAsksAtOnceSeesOnlyWholeEdits) {
  append({"(-EVAL g)", "(-GLOBEQ g 1)", "(-DEFINE x 0)", "Given", "(-EQUALS x g)",
          "(-DEFINE r (Find TOL CTOL 0 x))"});
  const RequestHandle last = append({"(-EVAL (-plus r g))"});
  EXPECT_NEAR(number(last), 2, 1e-6);
  int asked = 0;
  sink_.reaction = [&](RequestHandle, int status) {
    if (status != kStatusStale) return;
    // With g = 5 the block gives r = 5, so the sum is 10. A sink that could see half an edit might
    // get 6, from the new g and the old r = 1.
    EXPECT_NEAR(number(last), 10, 1e-6);
    ++asked;
  };
  server_->update(1001, region("(-GLOBEQ g 5)"));
  // Without an event the check inside the reaction would never have run and the test would pass
  // for nothing.
  EXPECT_GT(asked, 0);
}

// Far deeper than the machine stack allows, whichever way it comes in.
TEST_F(Worksheet, AValueNestedTooDeeplyIsAnErrorWhereverItEnters) {
  sAnyval* deep = read("x");
  // Each step puts the last value inside a new sum, which makes an expression 100,000 levels deep.
  for (int i = 0; i < 100'000; ++i) deep = sexp_build(gc(), "(-plus %a 1)", deep);
  std::vector<RequestHandle> sheet;
  // Notes every handle in `sheet`, so that the loop at the end can remove all regions of a case,
  // also those that only prepare it.
  const auto add = [&](srkComputeRequest* request) {
    EXPECT_EQ(server_->addAfter(kLastRequest, request, &sheet.emplace_back()), S_OK);
    return sheet.back();
  };
  const auto with_deep = [&](const char* form) {
    return add(rkComputeRequest::mk(gc(), _Eval, sexp_build(gc(), form, deep)));
  };
  // A program builds a value as deep, and then uses it.
  const auto built_by = [&](const std::string& maker, const std::string& then) {
    // The text of the region stays shallow; only running it wraps m in itself 100,000 times. So
    // the depth arises in the engine and not in what the front end is given.
    const std::string loop = "(-for i (-range 1 1e5) (-localassign m " + maker + "))";
    return add(region("(-DEFINE y (-sequence ((-localassign m 0) " + loop + " " + then + ")))"));
  };
  const std::pair<const char*, std::function<RequestHandle()>> cases[] = {
      {"an expression", [&] { return with_deep("%a"); }},
      {"an evaluation", [&] { return with_deep("(-EVAL %a)"); }},
      {"a definition", [&] { return with_deep("(-DEFINE x %a)"); }},
      {"a global definition", [&] { return with_deep("(-GLOBEQ x %a)"); }},
      {"a left side", [&] { return with_deep("(-DEFINE (-SUBSCRIPT v (%a)) 1)"); }},
      {"a function", [&] { return with_deep("(-DEFINE f (-lambda (x) %a))"); }},
      {"a constraint",
       [&] {
         add(region("(-DEFINE x 1)"));
         add(region("Given"));
         return with_deep("(-EQUALS x %a)");
       }},
      {"a unit",
       [&] {
         const RequestHandle h = add(region("(-EVAL 1)"));
         // The region itself is a plain 1, so the error can come only from its unit.
         server_->update(h, rkComputeRequest::mk(gc(), _unit_modify, deep));
         return h;
       }},
      {"a matrix that a program builds",
       [&] { return built_by("(-mkMatrix 1 1 m)", "(-EQUALS m m)"); }},
      {"a list that a program builds", [&] { return built_by("(-mkListOfUV m)", "m"); }},
  };
  for (const auto& [way, enter] : cases) {
    EXPECT_EQ(value(enter()), "error: stack overflow") << way;
    // The sheet is emptied before the next case, so that no x, f or Given from this one is left to
    // change its outcome.
    for (const RequestHandle h : std::exchange(sheet, {})) server_->remove(h, nullptr);
  }
}

TEST_F(Worksheet, AGivenAboveAChainDoesNotInvalidateItOnceForEachLink) {
  constexpr std::size_t kLinks = 200;
  append({"(-DEFINE x 0)"});
  for (std::size_t link = 0; link < kLinks; ++link) append({"(-DEFINE x (-plus x 1))"});
  const RequestHandle last = append({"(-EVAL x)"});
  // Computes the whole chain, so that every link has a value to lose when the Given comes in.
  EXPECT_EQ(number(last), kLinks);

  sink_.takeStale();
  server_->addAfter(kFirstRequest, region("Given"), nullptr);
  // The limit is 600 events for 200 links. If each link announced all those below it again, there
  // would be about 200 * 200 / 2 = 20,000.
  EXPECT_LT(sink_.takeStale().size(), 3 * kLinks);
  // The Given lands below the first definition. The links are then definitions inside a block,
  // which are errors, and x keeps the 0 from above.
  EXPECT_EQ(value(last), "0");
}

// A sink edits the region that is being computed, when that begins and when it ends.
class EditWhileComputing : public Worksheet, public testing::WithParamInterface<int> {
 protected:
  // Computes the sheet once, so that the reader holds a 2, and then changes the constraint so that
  // the Find has to run again. The edit is armed only after that, and the old stale events are
  // dropped, so a test sees just the events from the edit and the computation around it.
  void askForTheAnswerAnd(std::function<void()> edit) {
    append({"(-DEFINE x 1)", "Given", "(-EQUALS x 2)", "(-DEFINE x (Find TOL CTOL 0 x))",
            "(-EVAL x)"});
    value(kReader);
    server_->update(1002, region("(-EQUALS x 3)"));
    once(kFind, GetParam(), edit);
    sink_.takeStale();
    value(kFind);
  }

  static constexpr RequestHandle kGiven = 1001;
  static constexpr RequestHandle kFind = 1003;
  static constexpr RequestHandle kReader = 1004;
};

TEST_P(EditWhileComputing, AnUpdateOfTheSameKindIsCarriedOut) {
  askForTheAnswerAnd(
      [this] { server_->update(kFind, region("(-DEFINE x (-mult 10 (Find TOL CTOL 0 x)))")); });
  EXPECT_THAT(sink_.takeStale(), Contains(kFind));
  // The edit must win over the computation it interrupted: 10 times the new solution 3, and not
  // the plain 3.
  EXPECT_NEAR(number(kReader), 30, 1e-6);
}

TEST_P(EditWhileComputing, AnUpdateOfAnotherKindIsCarriedOut) {
  askForTheAnswerAnd([this] { server_->update(kFind, region("(-EVAL 7)")); });
  EXPECT_THAT(sink_.takeStale(), IsSupersetOf({kFind, kReader}));
  EXPECT_EQ(value(kFind), "7");
  // The edited region no longer defines x, so the reader falls back on the 1 from above the block.
  EXPECT_EQ(value(kReader), "1");
}

TEST_P(EditWhileComputing, TheRegionCanBeRemoved) {
  askForTheAnswerAnd([this] { server_->remove(kFind, nullptr); });
  EXPECT_EQ(value(kFind), "none");
  EXPECT_EQ(value(kReader), "1");
}

TEST_P(EditWhileComputing, ItsGivenCanBeRemoved) {
  askForTheAnswerAnd([this] { server_->remove(kGiven, nullptr); });
  EXPECT_EQ(value(kFind), "error: OnlyInSolve");
  // Without its Given the Find is an error and defines nothing, which leaves the reader with the
  // first x.
  EXPECT_EQ(value(kReader), "1");
}

// Runs each test twice, with the edit made at the start of the computation and at its end.
INSTANTIATE_TEST_SUITE_P(AtEvent, EditWhileComputing,
                         testing::Values(kStatusComputing, kStatusComputed));

// Edits and questions come at random, many from inside events, while `shown` holds what a host
// would have on its screen. At the end of a round the same texts are entered anew, and both must
// show the same values.
TEST_F(Worksheet, RandomEditsFromEventsLeaveNoWrongValueOnShow) {
  static constexpr std::string_view kTexts[] = {"Given",
                                                "(-EQUALS x a)",
                                                "(-DEFINE b (Find TOL CTOL 0 x))",
                                                "(-EVAL (Find TOL CTOL 0 x))",
                                                "(-GLOBEQ a 1)",
                                                "(-GLOBEQ b (-plus a 1))",
                                                "(-GLOBEQ x 7)",
                                                "(-DEFINE a (-plus a b))",
                                                "(-DEFINE b 5)",
                                                "(-DEFINE x 3)",
                                                "(-EVAL a)",
                                                "(-EVAL (-mult b x))"};
  struct Region {
    std::string_view text;
    RequestHandle handle = kNoRequest;
  };
  std::list<Region> sheet;
  std::map<RequestHandle, std::string> shown;  // Without the stale regions.
  // The fixed seed gives the same run of numbers every time, so a failing round can be repeated.
  std::mt19937 random(1);

  const auto ask = [&](RequestHandle h) {
    // The mark tells whether something happened during the call. A stale event erases it, and an
    // inner question for the same region replaces it with a newer text; in both cases the text
    // returned here is not stored.
    shown[h] = "asked";
    const std::string text = value(h);
    if (text == "\"pending\"") shown.erase(h);
    // contains() has to come first, since the index operator would add an empty entry for a region
    // that has just gone stale.
    if (shown.contains(h) && shown[h] == "asked") shown[h] = text;
  };
  // Keeps the sheet between 8 and 14 regions, so the remainders never divide by zero. An insertion
  // at 14 or a removal at 8 becomes an update instead.
  const auto act = [&] {
    const std::string_view text = kTexts[random() % std::size(kTexts)];
    const auto place = std::next(sheet.begin(), random() % sheet.size());
    const RequestHandle h = place->handle;
    const auto choice = random() % 4;
    if (choice == 0) return ask(h);
    if (choice == 1 && sheet.size() < 14) {
      server_->addBefore(h, region(text), &sheet.insert(place, {text})->handle);
      return;
    }
    // The sheet and `shown` change before the server is called, as that call can raise events from
    // which act() runs again and must find the new state.
    shown.erase(h);
    if (choice == 2 && sheet.size() > 8) {
      sheet.erase(place);
      server_->remove(h, nullptr);
    } else {
      place->text = text;
      server_->update(h, region(text));
    }
  };

  for (int round = 0; round < 60; ++round) {
    for (const auto text : kTexts) sheet.push_back({text, append({text})});
    int actions = 30;
    sink_.reaction = [&](RequestHandle h, int status) {
      if (status == kStatusStale) shown.erase(h);
      // Inner and outer actions draw on the same 30, which ends the nesting. Events that fail the
      // one-in-three draw take nothing from them.
      if (random() % 3 == 0 && actions-- > 0) act();
    };
    while (actions-- > 0) act();
    // The actions are used up by now, so events only erase what went stale and the sheet does not
    // change under this loop.
    for (const Region& each : sheet) {
      if (!shown.contains(each.handle)) ask(each.handle);
    }

    sink_.reaction = nullptr;
    // The edited regions go before the fresh ones come, or their definitions would act on them.
    for (const Region& each : sheet) server_->remove(each.handle, nullptr);
    std::vector<RequestHandle> fresh;
    for (const Region& each : sheet) fresh.push_back(append({each.text}));
    for (const RequestHandle h : fresh) {
      // The front of the sheet is the old counterpart of h: both are in document order, and one
      // region is dropped per step. This also leaves the sheet empty for the next round.
      ASSERT_EQ(shown[sheet.front().handle], value(h))
          << sheet.front().text << " in round " << round;
      sheet.pop_front();
    }
    for (const RequestHandle h : fresh) server_->remove(h, nullptr);
    shown.clear();
  }
}

}  // namespace
}  // namespace rekon::test
