// Requests, handles, units and the interpreter, seen through the engine's interfaces.
#include <gc/gc.h>

#include "platform/com/activation.h"
#include "platform/values/forms.h"
#include "tests/engine/worksheet.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Server = Worksheet;
using Event = Sink::Event;

// One instance goes through the whole sequence, so the order counts: a failed Initialize must
// leave the engine open to the next one, and once that has succeeded a further one is refused.
TEST(NewEngine, RefusesWorkUntilItHasACollector) {
  const auto server = create_instance<IRekonServer2>(kEngineProgID);
  EXPECT_FALSE(query<IVariableMod>(server));
  IovAllocator* allocator = nullptr;
  RequestHandle h;
  EXPECT_EQ(server->GetAllocator(&allocator), E_FAIL);
  EXPECT_EQ(server->GetGarbageCollector(nullptr), E_POINTER);
  EXPECT_EQ(server->addAfter(kLastRequest, nullptr, &h), E_FAIL);
  EXPECT_TRUE(FAILED(server->Initialize(0, 1, nullptr, nullptr, nullptr, nullptr)));
  EXPECT_EQ(server->Initialize(0, 1, collector(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(FAILED(server->Initialize(0, 1, collector(), nullptr, nullptr, nullptr)));
  EXPECT_EQ(server->GetAllocator(&allocator), S_OK);
  EXPECT_EQ(allocator, gc());
}

// The interpreter works on an instance that was never initialized. Interpret answers 1 with a
// message on failure, and 0 with empty text on success, so the 3 of the first case appears
// nowhere.
TEST(NewEngine, InterpretsTextByItself) {
  const auto interpreter = create_instance<IInterpreter>(kEngineProgID);
  // Deep enough that recursion on each parenthesis could use up the machine stack; a message must
  // come back instead.
  const std::string deep = std::string(100'000, '(') + "-plus 1 2" + std::string(100'000, ')');
  const std::pair<const char*, std::string> cases[] = {
      {"(-plus 1 2)", ""},
      {"(-plus 1", "could not parse expression"},
      {"(-plus 1 %a)", "could not parse expression"},
      {"(-plus 1 nowhere)", "could not evaluate expression"},
      {deep.c_str(), "nested too deeply"},
  };
  char buffer[40];
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(interpreter->Interpret(text, sizeof buffer, buffer), !message.empty())
        << std::string_view(text).substr(0, 40);
    EXPECT_EQ(buffer, message);
  }
  // Six bytes hold five letters and the terminator, so the message is cut to "could".
  EXPECT_EQ(interpreter->Interpret("(", 6, buffer), 1);
  EXPECT_STREQ(buffer, "could");
}

TEST_F(Server, ComputesOnDemandAndReportsEachStage) {
  const auto x = add("(-DEFINE x 1)");
  add("(-DEFINE unused 1)");
  const auto shown = add("(-plus x 1)");
  EXPECT_THAT(sink.events, IsEmpty());
  // Asking for the last region starts shown, which starts x and ends after it. The unused
  // definition stays out of the record.
  EXPECT_EQ(value(kLastRequest), "2");
  // take removes what it returns, so only the statuses are left to compare. The last of them
  // repeats the end of shown under the handle the caller used.
  EXPECT_EQ(sink.take(Sink::kEvaluating), sink.take(Sink::kEvaluated));
  EXPECT_THAT(std::exchange(sink.events, {}), ElementsAre(Event{shown, 1}, Event{x, 1}, Event{x, 3},
                                                          Event{shown, 3}, Event{kLastRequest, 3}));
  EXPECT_EQ(value(shown), "2");
  EXPECT_EQ(value(x), "(1)");
  EXPECT_THAT(sink.events, IsEmpty());
}

// The values are 1, 2 and 3 at first; with x at 5, y becomes 10 and shown 15. The region other
// names neither x nor y, so it may be neither announced as stale nor computed again.
TEST_F(Server, ANewValueIsAnnouncedDownstreamAndRecompilesNothingThere) {
  const auto x = add("(-DEFINE x 1)");
  const auto y = add("(-DEFINE y (-mult x 2))");
  const auto other = add("(-plus 1 1)");
  const auto shown = add("(-plus x y)");
  EXPECT_EQ(value(shown), "3");
  value(other);
  update(x, "(-DEFINE x 5)");
  // Once for the definition that goes, and once for the one that comes.
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(shown, y, shown, y));
  value(x);

  sink.events.clear();
  EXPECT_EQ(value(shown), "15");
  value(other);
  EXPECT_THAT(sink.take(kStatusComputing), ElementsAre(shown, y));
  EXPECT_EQ(sink.take(Sink::kEvaluating).size(), 2u);  // A compilation would add a call of its own.
}

TEST_F(Server, ARegionDependsOnAllItsNamesEvenWhenOneIsMissing) {
  const auto x = add("(-DEFINE x 1)");
  // The missing name stands once after x and once before it: a lookup that stopped at the first
  // failure would lose the second reader's dependence on x, and removing x would leave it
  // unannounced.
  const Handles readers = {add("(-plus x missing)"), add("(-plus missing x)")};
  for (const auto h : readers) EXPECT_EQ(value(h), "error: undefined variable");
  server->remove(x, nullptr);
  EXPECT_EQ(sink.take(kStatusStale), readers);
}

TEST_F(Server, ANameThatHidesABuiltInOneReachesCompiledCode) {
  // The placeholder holds a place above shown, so that an update alone can define m there. Until
  // then m is the built-in unit; afterwards the untouched region goes from 2 m to 2 * 5 = 10.
  const auto first = add("-PLACEHOLDER");
  const auto shown = add("(-mult 2 m)");
  EXPECT_EQ(value(first), "\"-PLACEHOLDER\"");
  EXPECT_EQ(value(shown), "2 m");
  update(first, "(-DEFINE m 5)");
  EXPECT_EQ(value(shown), "10");
  update(first, "(-DEFINE m (-range 1 2))");
  EXPECT_EQ(value(shown), "[2; 4]");
}

TEST_F(Server, HandlesThatNameNothingChangeNothing) {
  EXPECT_EQ(server->remove(kLastRequest, nullptr), S_OK);
  const auto gone = add("1");
  RequestHandle h = 99;
  EXPECT_EQ(server->remove(gone, &h), S_OK);
  EXPECT_EQ(h, kNoRequest);
  const auto kept = add("2");
  for (const RequestHandle bad : {gone, kept + 1, RequestHandle{-3}}) {
    sAnyval* result;
    EXPECT_EQ(server->addAfter(bad, request("3"), &h), E_INVALIDARG);
    EXPECT_EQ(server->addBefore(bad, request("3"), &h), E_INVALIDARG);
    EXPECT_EQ(server->update(bad, request("3")), E_INVALIDARG);
    EXPECT_EQ(server->remove(bad, &h), E_INVALIDARG);
    EXPECT_EQ(server->getValue(bad, &result), E_INVALIDARG);
    EXPECT_EQ(settings->GetVariableValueAt(bad, "x", &result), E_INVALIDARG);
  }
  // Unlike the bad handles, kNoRequest is accepted, but no region may take on the 3, as both ends
  // of the sheet show.
  EXPECT_EQ(server->update(kNoRequest, request("3")), S_OK);
  EXPECT_EQ(value(kFirstRequest), "2");
  EXPECT_EQ(value(kLastRequest), "2");
}

// The order is read back from the handle above each region that goes.
TEST_F(Server, TheFirstPlaceIsBehindTheBuiltInVariables) {
  const auto later = add("1");
  RequestHandle first, previous;
  server->addBefore(kFirstRequest, request("2"), &first);
  server->remove(later, &previous);
  EXPECT_EQ(previous, first);

  // SetTOL gives TOL a region at the top. Both ways of adding at kFirstRequest go right below it,
  // so the order becomes TOL, by_after, by_before, first, and removal from the bottom reads it
  // back upwards.
  settings->SetTOL(1);
  RequestHandle by_before, by_after;
  server->addBefore(kFirstRequest, request("TOL"), &by_before);
  server->addAfter(kFirstRequest, request("TOL"), &by_after);
  server->remove(first, &previous);
  EXPECT_EQ(previous, by_before);
  server->remove(by_before, &previous);
  EXPECT_EQ(previous, by_after);
  server->remove(by_after, &previous);
  sAnyval* tolerance = nullptr;
  EXPECT_EQ(settings->GetVariableValueAt(previous, "TOL", &tolerance), S_OK);
  server->remove(previous, &previous);
  EXPECT_EQ(previous, kNoRequest);
}

TEST_F(Server, AUnitIsDividedOutAndFollowsItsDefinition) {
  // 6 m in steps of 2 m gives 3, and in steps of 3 m gives 2. A definition of step placed nearer
  // to shown hides the earlier one and makes it 6.
  const auto step = add("(-DEFINE step (-mult 2 m))");
  const auto shown = add("(-mult 6 m)");
  set_unit(shown, "km");
  set_unit(shown, "step");
  EXPECT_THAT(sink.take(kStatusStale), ElementsAre(shown, shown));
  EXPECT_EQ(value(shown), "3");
  update(step, "(-DEFINE step (-mult 3 m))");
  EXPECT_THAT(sink.take(kStatusStale), Contains(shown));
  EXPECT_EQ(value(shown), "2");

  RequestHandle nearer, previous;
  server->addBefore(shown, request("(-DEFINE step m)"), &nearer);
  EXPECT_EQ(value(shown), "6");
  set_unit(shown, "nowhere");
  EXPECT_EQ(value(shown), "error: undefined variable");
  set_unit(shown, "-PLACEHOLDER");
  EXPECT_EQ(value(shown), "6 m");

  set_unit(shown, "m");
  server->remove(shown, &previous);
  EXPECT_EQ(previous, nearer);
  EXPECT_EQ(value(kLastRequest), value(nearer));
}

TEST_F(Server, AnInterruptedValueIsComputedAgain) {
  // The sum from 1 to 1000 is 500500, and shown adds 1. The interrupted answer must not be kept,
  // or the second request would return it again.
  add("(-DEFINE x (-sum_op (-range (-EQUALS i 1) 1000) i))");
  const auto shown = add("(-plus x 1)");
  sink.interrupting = true;
  // A sink that asks whenever it hears of an end, or is put off, must not start it over and over.
  sink.on_event = [&](Event event) {
    if (event.handle == shown) value(shown);
  };
  EXPECT_EQ(value(shown), "error: interrupted");
  sink.interrupting = false;
  EXPECT_EQ(value(shown), "500501");
}

TEST_F(Server, EvaluatesOnlyALambdaInAnEnvironment) {
  const auto evaluator = query<IOvxComponent>(server);
  UfxCallContext context{gc(), nullptr};
  // The array serves two components. The compiler reads the expression from the second slot and
  // writes its code into the first; the evaluator takes the first as code and the second as
  // environment, where null is accepted and the expression 7 is not.
  sAnyval* inputs[] = {nullptr, read("7")};
  sAnyval* result = nullptr;
  EXPECT_EQ(evaluator->Eval(&context, 2, inputs, &result), S_FALSE);
  CreateOvxComponent(kCompilerProgID, gc())->Eval(&context, 2, inputs, &inputs[0]);
  EXPECT_EQ(evaluator->Eval(&context, 2, inputs, &result), S_FALSE);
  inputs[1] = nullptr;
  EXPECT_EQ(evaluator->Eval(&context, 1, inputs, &result), S_FALSE);
  EXPECT_EQ(evaluator->Eval(&context, 2, inputs, &result), S_OK);
  EXPECT_EQ(show(result), "7");
  EXPECT_THAT(sink.events, ElementsAre(Event{0, Sink::kEvaluating}, Event{0, Sink::kEvaluated}));
}

TEST_F(Server, EditsLeaveNothingBehind) {
  if (std::getenv("REKON_GC_STRESS") != nullptr) GTEST_SKIP() << "far too many collections";
  subscription = {};
  const auto first = add("1");
  const auto second = add("2");
  // number lives on between the two calls, so no name comes twice and anything kept for each name
  // would pile up. The 20,000 later rounds may add less than 3,000,000 bytes, or 150 each.
  auto memory_after_edits = [&, number = 0](int count) mutable {
    while (count-- > 0) {
      const std::string name = "x" + std::to_string(++number);
      update(first, ("(-DEFINE " + name + " 1)").c_str());
      update(second, name.c_str());
      value(second);
    }
    GC_gcollect();
    return GC_get_memory_use();
  };
  const auto before = memory_after_edits(50);
  EXPECT_LT(memory_after_edits(20'000), before + 3'000'000);
}

}  // namespace
}  // namespace rekon::test
