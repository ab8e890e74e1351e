// Sinks that call the engine from its events.
#include <algorithm>
#include <map>
#include <random>

#include "tests/engine/worksheet.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using Event = Sink::Event;

class Reentrancy : public Worksheet {
 protected:
  // Runs `action` in the middle of a computation of its own.
  void while_computing(std::function<void()> action) {
    // The region reads no name, so computing it touches none of the regions under test.
    const auto busy = add("0");
    // The handler must be in place before the value is asked for, because that question raises the
    // computing event in which `action` runs.
    sink.once({busy, kStatusComputing}, action);
    value(busy);
    // The helper's own events are dropped, so that a test can check `sink.events` for the other
    // regions alone.
    std::erase_if(sink.events, [&](Event event) { return event.handle == busy; });
  }

  // Members are initialised in the order of their declaration, so each region is added after those
  // it reads. With x at 1, y is 10, z is 100 and sum is 110.
  const RequestHandle x = add("(-DEFINE x 1)");
  const RequestHandle y = add("(-DEFINE y (-mult x 10))");
  const RequestHandle z = add("(-DEFINE z (-mult x 100))");
  const RequestHandle sum = add("(-plus y z)");
};

TEST_F(Reentrancy, StaleEventsComeWhenTheEditIsComplete) {
  value(sum);
  std::string seen;
  // With x at 2 the sum is 20 + 200 = 220. An event sent halfway through the edit could still read
  // the old 110 here.
  sink.once({sum, kStatusStale}, [&] { seen = value(sum); });
  update(x, "(-DEFINE x 2)");
  EXPECT_EQ(seen, "220");
  EXPECT_EQ(value(sum), "220");

  sink.events.clear();
  // z reads x, so the edit outdates it too. Once the handler has removed it, no stale event may
  // name it.
  sink.once({sum, kStatusStale}, [&] { server->remove(z, nullptr); });
  update(x, "(-DEFINE x 3)");
  EXPECT_THAT(sink.take(kStatusStale), Not(Contains(z)));
}

TEST_F(Reentrancy, AValueThatIsPutOffIsAnnouncedLater) {
  value(y);
  value(sum);
  // The unit divides the value that is shown: 110 / 2 = 55.
  set_unit(sum, "2");
  const auto late = add("x");
  sink.events.clear();
  while_computing([&] {
    // y was computed beforehand, so its kept value can be given even while another computation
    // runs; `late` has never been computed and has to wait.
    EXPECT_EQ(value(y), "(10)");
    EXPECT_EQ(value(sum), "\"pending\"");  // Its unit is.
    EXPECT_EQ(value(late), "\"pending\"");
    EXPECT_EQ(server->Unload(), E_FAIL);
  });
  // By now the outer computation has ended, and what was put off has been computed without a
  // further question. The reads below therefore raise no event.
  EXPECT_THAT(sink.take(kStatusComputed), testing::IsSupersetOf({sum, late}));
  sink.events.clear();
  EXPECT_EQ(value(sum), "55");
  EXPECT_EQ(value(late), "1");
  EXPECT_THAT(sink.events, IsEmpty());
}

TEST_F(Reentrancy, ALaterUpdateReplacesAnEarlierOneAndComesBeforeTheQuestion) {
  while_computing([&] {
    update(sum, "y");
    value(sum);
    set_unit(sum, "2");
    update(sum, "z");
    collect_and_overwrite();
  });
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(sum, sum));
  // Had the first update been carried out, y would have been computed for the question between the
  // two. Only z is, and it gives 100 / 2 = 50; y would have given 5.
  EXPECT_THAT(sink.take(kStatusComputing), testing::AllOf(Contains(z), Not(Contains(y))));
  EXPECT_EQ(value(sum), "50");
}

// For y the removal comes last and wins over the update and the question before it. For sum the
// update follows the removal, so the region lives on with the value 7. An update with a null
// request keeps z, as a placeholder.
TEST_F(Reentrancy, ARemovalSilencesItsNodeUnlessAnUpdateTakesItBack) {
  while_computing([&] {
    update(y, "1");
    value(y);
    server->remove(y, nullptr);
    server->remove(sum, nullptr);
    update(sum, "7");
    server->update(z, nullptr);
    settings->SetSeed(5);
  });
  EXPECT_THAT(sink.take(kStatusStale), testing::AllOf(Contains(sum), Not(Contains(y))));
  EXPECT_EQ(value(y), "refused");
  EXPECT_EQ(value(sum), "7");
  EXPECT_EQ(value(z), "\"-PLACEHOLDER\"");
}

TEST_F(Reentrancy, AQueuedUpdateDoesNotOverwriteALaterOne) {
  // Both updates are made from events of the same computation, the second one later. Whenever each
  // is carried out, the text given last must stand.
  sink.on_event = [&](Event event) {
    if (event == Event{x, kStatusComputing}) update(sum, "1");
    if (event == Event{x, kStatusComputed}) update(sum, "2");
  };
  sAnyval* ignored;
  settings->GetVariableValueAt(x, "x", &ignored);  // It replays the queue, like any other call.
  EXPECT_EQ(value(sum), "2");
}

TEST_F(Reentrancy, ReadingAVariableThatDependsOnTheRunningOneSpoilsNothing) {
  // At this moment x has no finished value, yet z at the place of sum needs one. The nested read
  // may fail to get it, but must not leave a wrong value behind: sum is still 10 + 100.
  sink.once({x, kStatusComputing}, [&] {
    sAnyval* ignored;
    settings->GetVariableValueAt(sum, "z", &ignored);
  });
  EXPECT_EQ(value(sum), "110");
}

// The edit comes when the region's code has read its names and is done, but before the result is
// kept. That result must not outlive the edit.
TEST_F(Reentrancy, AChangeMadeWhileAStepRunsIsNotKept) {
  // The event awaited below carries no region's handle, so the first evaluation to end sets it
  // off. With y already computed, that is the evaluation of the region itself and not of y.
  value(y);
  const struct {
    const char* region;
    std::function<void(RequestHandle)> edit;
    const char* after;  // Null where the value cannot be foretold.
  } cases[] = {
      {"y",
       [&](RequestHandle region) {
         // Placed directly before the region, this definition is nearer than the fixture's y and
         // hides it, so the value turns from 10 to 5.
         RequestHandle nearer;
         server->addBefore(region, request("(-DEFINE y 5)"), &nearer);
       },
       "5"},
      {"w", [&](RequestHandle) { settings->DefineVariable("w", read("3")); }, "3"},
      {"(rnd 1)", [&](RequestHandle) { settings->SetSeed(2); }, nullptr},
  };
  for (const auto& [text, edit, after] : cases) {
    SCOPED_TRACE(text);
    const auto region = add(text);
    sink.events.clear();
    sink.once({kNoRequest, Sink::kEvaluated}, [&] { edit(region); });
    value(region);
    // The region must be reported stale although its computation has only just ended, and the next
    // question must compute it again rather than return the kept result.
    EXPECT_THAT(sink.take(kStatusStale), Contains(region));
    sink.events.clear();
    const std::string again = value(region);
    EXPECT_THAT(sink.take(kStatusComputing), Contains(region));
    if (after != nullptr) {
      EXPECT_EQ(again, after);
    }
  }
}

TEST_F(Reentrancy, ASinkCanKeepEventsFromLaterSinks) {
  Sink later;
  // Declared after `later`, the subscription is destroyed first, while the sink it refers to still
  // exists.
  const Subscription second(server.get(), static_cast<IRekonClient*>(&later));
  sink.answer = S_FALSE;
  value(x);
  EXPECT_THAT(later.events, IsEmpty());
  sink.answer = S_OK;
  value(y);
  EXPECT_THAT(later.events, Not(IsEmpty()));
}

// The client shows each region's value until it hears that it is stale. Whatever the sink did in
// between, that must be what computing everything afresh gives.
TEST_F(Reentrancy, RandomCallsFromEveryKindOfEventLeaveNoWrongValueOnShow) {
  // The seed is fixed, so that a failing round can be repeated.
  std::mt19937 random(1);
  Handles regions = {x, y, z, sum};
  std::map<RequestHandle, std::string> shown;
  std::map<RequestHandle, int> changes;
  const auto outdate = [&](RequestHandle h) {
    shown.erase(h);
    ++changes[h];
  };
  // Asking can raise events whose handlers change h. The answer is then already out of date, so it
  // is recorded only if the count of changes is the same before and after.
  const auto ask = [&](RequestHandle h) {
    const int before = changes[h];
    const std::string answer = value(h);
    if (changes[h] == before && answer != "\"pending\"") shown[h] = answer;
  };
  const auto act = [&] {
    const auto name = [&] { return std::string(1, "xyz"[random() % 3]); };
    const std::string text = "(-DEFINE " + name() + " (-plus " + name() + " w))";
    const RequestHandle h = regions[random() % regions.size()];
    sAnyval* ignored;
    // The numbers without a case of their own, 7 and 8, fall to the default and ask for a value.
    switch (random() % 12) {
      case 9:
        return void(settings->UndefineVariable(std::string(1, "wxyz"[random() % 4]).c_str()));
      case 10:
        return void(settings->DefineVariable(name().c_str(), read(random() % 2 ? "1" : "w")));
      case 11: {
        RequestHandle top;
        server->addBefore(kFirstRequest, request(text.c_str()), &top);
        return regions.push_back(top);
      }
      case 0:
        return regions.push_back(add(text.c_str(), h));
      case 1:
        // The entry goes before the call, since the client knows that its own edit outdates the
        // region, even if the engine puts the update off.
        return outdate(h), update(h, text.c_str());
      case 2:
        return set_unit(h, random() % 2 ? name().c_str() : "-PLACEHOLDER");
      case 3:
        return void(settings->SetSeed(1));
      case 4:
        return void(settings->DefineVariable("w", read(random() % 2 ? "1" : "2")));
      case 5:
        return void(settings->GetVariableValueAt(h, name().c_str(), &ignored));
      case 6:
        // The handle leaves the list before the call, so that events raised by the removal cannot
        // pick it again. At least five regions remain.
        if (regions.size() > 5) std::erase(regions, h), server->remove(h, nullptr);
        return;
      default:
        return ask(h);
    }
  };
  for (const char* name : {"w", "x", "y", "z"}) settings->DefineVariable(name, read("1"));

  int budget = 0;
  sink.on_event = [&](Event event) {
    if (event.status == kStatusStale) outdate(event.handle);
    // An action raises events that may act in turn. Counting down before the call bounds this
    // nesting to five actions a round; at zero, events only record what is stale.
    if (budget > 0 && random() % 6 == 0) --budget, act();
  };
  for (int round = 0; round < 100; ++round) {
    budget = 5;
    act();
    // The loop runs over a copy, because actions set off by a question may add to `regions` or
    // erase from it.
    for (const RequestHandle h : Handles(regions)) ask(h);
    budget = 0;
    // The copy is taken before the seed is set, as stale events erase entries from `shown`. With
    // the budget at zero nothing else changes the worksheet during the check.
    const auto on_show = shown;
    settings->SetSeed(1);
    for (const RequestHandle h : regions) {
      ask(h);
      // Regions with nothing on show are passed over. If the new question recorded no answer,
      // `shown[h]` is an empty text and the comparison fails.
      ASSERT_TRUE(!on_show.contains(h) || on_show.at(h) == shown[h]) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace rekon::test
