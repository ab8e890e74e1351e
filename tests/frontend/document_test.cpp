// Handles, events, and the engine's list as the document is edited.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/frontend/recorded_document.h"

namespace rekon::test {
namespace {

using testing::ElementsAre;
using enum PPNode::Side;

TEST(Handles, OnlyTheOneJustHandedOutIsReused) {
  RecordedDocument document;
  EXPECT_EQ(document.add(kBefore, 77, "(-EVAL a)"), 1000);
  // 1000 is still the last handle given out and nothing has used it since, so the next add returns
  // it again.
  document.list.remove(1000, nullptr);
  EXPECT_EQ(document.append("(-EVAL a)"), 1000);
  EXPECT_EQ(document.append("(-EVAL b)"), 1001);
  // By now 1001 was the last one given out, so 1000 does not come back.
  document.list.remove(1000, nullptr);
  EXPECT_EQ(document.append("(-EVAL c)"), 1002);
  // An update counts as use, so 1002 is not given out again although it was the last.
  document.list.update(1002, region("Given"));
  document.list.remove(1002, nullptr);
  EXPECT_EQ(document.append("(-EVAL d)"), 1003);
}

TEST(Handles, TheEndsHaveNamesAndAStrangerChangesNothing) {
  RecordedDocument document({"(-EVAL b)", "(-EVAL d)"});
  document.add(kAfter, kFirstRequest, "(-EVAL c)");
  const RequestHandle head = document.add(kBefore, kFirstRequest, "(-EVAL a)");

  RequestHandle out = 5;
  sAnyval* value = nullptr;
  // 77 names no region. Adding next to it is refused once the document has regions, while updating
  // or removing it succeeds without effect and leaves out at 5.
  EXPECT_EQ(document.list.add(kAfter, 77, region("(-EVAL x)"), &out), E_INVALIDARG);
  EXPECT_EQ(document.list.update(77, region("(-EVAL x)")), S_OK);
  EXPECT_EQ(document.list.remove(77, &out), S_OK);
  EXPECT_EQ(document.list.getVariableValueAt(77, "x", &value), S_FALSE);
  EXPECT_EQ(document.value(77), "none");
  EXPECT_EQ(out, 5);
  EXPECT_THAT(document.sent(), ElementsAre("a", "b", "c", "d"));

  // Removing a region hands back the one before it, or kFirstRequest when none stands in front.
  document.list.remove(1000, &out);
  EXPECT_EQ(out, head);
  document.list.remove(head, &out);
  EXPECT_EQ(out, kFirstRequest);
}

TEST(Events, ArriveUnderTheFrontHandleAtTheLatestSink) {
  RecordedDocument document({"(-GLOBEQ x 1)"});
  for (const auto& entry : document.engine.entries) {
    document.list.relayNotifyChanged(entry.handle, kStatusStale);
  }
  const RequestHandle request = document.engine.entries.front().handle;
  document.list.relayNotifyError(request, nullptr, nullptr);
  document.list.relayContinuingAction(request, 1);
  // Of these three calls, only the two with a request reach the sink.
  document.list.relayContinuingAction(kNoRequest, 1);
  EXPECT_THAT(document.sink.takeStale(), ElementsAre(1000, 1000, 1000));
  EXPECT_THAT(document.sink.other_events, ElementsAre(1000, 1000));

  Sink second;
  {
    // While the subscription lasts, events go to the second sink alone. Its end does not give them
    // back to the first, so neither hears the last event.
    const Subscription subscription(document.engine.identity(),
                                    static_cast<IRekonClient*>(&second));
    document.list.relayNotifyChanged(request, kStatusStale);
  }
  document.list.relayNotifyChanged(request, kStatusStale);
  EXPECT_THAT(second.takeStale(), ElementsAre(1000));
  EXPECT_THAT(document.sink.takeStale(), ElementsAre());
}

TEST(Events, AnEditOfABlockReachesItsOwnNeighboursOnly) {
  RecordedDocument document({"(-EVAL a)", "(-EVAL (Minimize 0 0 0 f x))", "(-EVAL b)",
                             "(-EQUALS x 1)", "(-EVAL c)", "(-EVAL (Minimize 0 0 0 f x))",
                             "(-EVAL d)"});
  // The regions are 1000 to 1006. The new opening goes between 1002 and 1003, and the events run
  // forward to the closing 1005, then backward to 1001, while 1000 and 1006 hear nothing.
  document.add(kBefore, 1003, "Given");
  EXPECT_THAT(document.sink.takeStale(), ElementsAre(1003, 1004, 1005, 1002, 1001));

  // The last entry belongs to 1006, so the one before it is the main request of the closing
  // region. Its handle must stay the same, so the engine's request has to outlive the edit.
  const RequestHandle closing = std::prev(document.engine.entries.end(), 2)->handle;
  document.list.update(1003, region("(-EQUALS x 2)"));
  EXPECT_THAT(document.sink.takeStale(), ElementsAre(1005));
  EXPECT_EQ(std::prev(document.engine.entries.end(), 2)->handle, closing);
}

// The events that the engine sends during an edit are held, and come out after it in their order,
// whether or not their handles follow one another.
TEST(Events, ThoseOfAnEditComeOutAfterItInTheirOrder) {
  RecordedDocument document(std::vector<std::string>(6, "(-EVAL a)"));
  std::map<RequestHandle, RequestHandle> core_handle;
  for (const auto& entry : document.engine.entries) {
    // Leads from the document's handles back to the engine's, which relayNotifyChanged expects.
    core_handle[document.list.core().findByCoreHandle(entry.handle)] = entry.handle;
  }
  const std::vector<std::pair<RequestHandle, int>> sent = {
      {1001, kStatusStale},    {1002, kStatusStale},       {1003, kStatusStale},
      {1003, kStatusStale},    {1002, kStatusStale},       {1001, kStatusStale},
      {1000, kStatusStale},    {1004, kStatusComputing},   {1005, kStatusComputing},
      {1004, kStatusStale},    {kNoRequest, kStatusStale}, {1000, kStatusComputed},
      {1002, kStatusComputed}, {1001, kStatusComputed},    {1002, kStatusComputed},
      {1005, kStatusStale},    {1004, kStatusStale},       {1005, kStatusStale}};
  std::vector<std::pair<RequestHandle, int>> heard;
  bool sending = false;
  document.sink.reaction = [&](RequestHandle h, int status) {
    EXPECT_FALSE(sending);
    heard.emplace_back(h, status);
  };
  document.engine.on_update = [&] {
    sending = true;
    for (const auto& [h, status] : sent) {
      // 999 stands for a request that the list does not know. Such an event must vanish, so the
      // expected list below leaves it out, but it keeps every repeat.
      document.list.relayNotifyChanged(h != kNoRequest ? core_handle.at(h) : 999, status);
    }
    sending = false;
  };
  document.list.update(1003, region("(-EVAL b)"));
  // The reaction refers to heard and sending, which are destroyed before document.
  document.sink.reaction = nullptr;

  std::vector<std::pair<RequestHandle, int>> expected = sent;
  std::erase(expected, std::pair<RequestHandle, int>(kNoRequest, kStatusStale));
  EXPECT_EQ(heard, expected);
}

// Edits at random, also from inside events, and keeps what the document should be.
class RandomEditor {
 public:
  explicit RandomEditor(unsigned seed) : random_(seed) {
    // An event of any status makes the noted value out of date. One event in twelve edits again
    // from inside the event, half of the time at the very region it names.
    document_.sink.reaction = [this](RequestHandle h, int) {
      ASSERT_NE(find(h), regions_.end());
      shown_.erase(h);
      if (below(12) == 0) edit(below(2) == 0 ? find(h) - regions_.begin() : below(regions_.size()));
    };
  }
  // document_ is the last member and so the first destroyed; without a reaction its teardown
  // cannot start another edit.
  ~RandomEditor() { document_.sink.reaction = nullptr; }

  void editAndCompare() {
    // An index equal to the number of regions stands for adding at the end.
    edit(below(regions_.size() + 1));

    RecordedDocument fresh;
    for (const Region& expected : regions_) {
      const RequestHandle h = fresh.append(expected.text);
      fresh.list.update(h, unitModification(expected.unit));
      // try_emplace keeps a value noted earlier. If a value went from 5 to 7 without an event, the
      // note would still say 5 and differ from the fresh document.
      const auto shown = shown_.try_emplace(expected.handle, document_.value(expected.handle));
      ASSERT_EQ(shown.first->second, fresh.value(h)) << expected.text;
    }
    ASSERT_EQ(document_.sent(), fresh.sent());
  }

 private:
  struct Region {
    RequestHandle handle;
    std::string text;
    std::string unit = "-PLACEHOLDER";
  };

  std::size_t below(std::size_t limit) { return random_() % limit; }

  std::vector<Region>::iterator find(RequestHandle h) {
    return std::ranges::find(regions_, h, &Region::handle);
  }

  std::string text() {
    const std::string n = std::to_string(below(100));
    // Openings, relations and closing calls are drawn as freely as plain regions, so blocks open,
    // close and break at random places.
    const std::string texts[] = {"Given",
                                 "(-EVAL " + n + ")",
                                 "(-DEFINE x " + n + ")",
                                 "(-GLOBEQ g " + n + ")",
                                 "(-EQUALS x " + n + ")",
                                 "(-EVAL (Find " + n + " 0 0 x))",
                                 "(-EVAL (Minimize " + n + " 0 0 f x))"};
    return texts[below(std::size(texts))];
  }

  // The model changes first, since the events of an edit may edit again.
  void edit(std::size_t at) {
    const auto place = regions_.begin() + at;
    // Of the eight actions, 0 and 1 insert, 2 and 3 remove, 4 to 6 replace the text and 7 changes
    // the unit. From 12 regions on, 0 and 1 remove as well, which keeps the document small. A
    // place at the end adds a region whatever the action.
    const std::size_t action = below(8);
    if (place == regions_.end() || (action < 2 && regions_.size() < 12)) {
      const bool last = place == regions_.end();
      const RequestHandle neighbour = last ? kLastRequest : place->handle;
      Region& added = *regions_.insert(place, {kNoRequest, text()});
      document_.list.add(last ? kAfter : kBefore, neighbour, region(added.text), &added.handle);
      return;
    }
    const RequestHandle h = place->handle;
    // An edited region need not get an event of its own, so its old value is forgotten here.
    shown_.erase(h);
    if (action < 4) {
      regions_.erase(place);
      document_.list.remove(h, nullptr);
    } else if (action < 7) {
      document_.list.update(h, region(place->text = text()));
    } else {
      document_.list.update(h, unitModification(place->unit = below(3) ? "m" : "-PLACEHOLDER"));
    }
  }

  std::mt19937 random_;
  std::vector<Region> regions_;
  std::map<RequestHandle, std::string> shown_;  // The values that no event has called stale.
  RecordedDocument document_;
};

// This engine holds the text of each request alone, so the front end's own hold keeps them alive.
TEST(Editing, KeepsEveryRequestThroughACollection) {
  const auto definition = [](int k) {
    return "(-DEFINE x" + std::to_string(k) + " (-plus y " + std::to_string(k) + "))";
  };
  std::vector<std::string> texts;
  for (int k = 0; k < 300; ++k) texts.push_back(definition(k));
  RecordedDocument document(texts);
  // The places of removed regions are taken again.
  std::vector<std::string> kept;
  for (int k = 0; k < 300; ++k) {
    if (k % 3 == 0) {
      // The regions were appended in order to a new document, so region k has the handle 1000 + k.
      document.list.remove(1000 + k, nullptr);
    } else {
      kept.push_back(texts[k]);
    }
  }
  for (int k = 300; k < 400; ++k) document.append(kept.emplace_back(definition(k)));

  collect_and_overwrite();
  // Every region is made anew from what it keeps, twice.
  const RequestHandle given = document.add(kBefore, kFirstRequest, "Given");
  document.list.remove(given, nullptr);

  RecordedDocument fresh(kept);
  EXPECT_EQ(document.sent(), fresh.sent());
}

TEST(Editing, LeavesTheEngineAndTheHostWithWhatAFreshLoadWould) {
  RandomEditor editor(1);
  // A failed ASSERT leaves only the function it stands in, so without this wrapper the loop would
  // go on after a mismatch. The fixed seed makes a failing step come up again.
  for (int step = 0; step < 1500; ++step) ASSERT_NO_FATAL_FAILURE(editor.editAndCompare()) << step;
}

}  // namespace
}  // namespace rekon::test
