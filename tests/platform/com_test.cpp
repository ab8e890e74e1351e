/*
 * Exercises the COM layer: identity and lifetime of objects, events through connection points,
 * activation by identifier or name, the registry and the settings file. `Source` and `Sink` are
 * the two ends of an event: a `Subscription` connects a sink to a source, which then calls its
 * sinks and, when broadcasting, heeds their answers. Tests of the registry and the settings first
 * redirect an environment variable with `ScratchVariable`, which has to stay in scope as long as
 * they read or write there.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "interfaces/server.h"
#include "platform/com/activation.h"
#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"
#include "platform/com/registry.h"
#include "platform/com/settings.h"
#include "tests/fixtures/fixtures.h"
#include "tests/platform/scratch.h"

namespace rekon::test {
namespace {

struct IBase : IUnknown {
  static constexpr IID iid{1, 1};
};
struct IDerived : IBase {
  static constexpr IID iid{1, 2};
};

struct Source : ComObject<Extending<IDerived, IBase>, EventSource<IContinue>> {
  HRESULT send() {
    return broadcast([](IContinue* sink) { return sink->FContinue(); });
  }
  // Drops the answer of the sink and has the same signature as `send`, so that a test can hold
  // either in one pointer to member.
  HRESULT tell_latest() {
    send_to_latest([](IContinue* sink) { sink->FContinue(); });
    return S_OK;
  }
};

struct Sink : ComObject<IContinue> {
  // The function may be null for a sink that is only connected and never sent an event.
  explicit Sink(std::function<HRESULT()> on_event) : on_event(std::move(on_event)) {}
  HRESULT FContinue() override { return on_event(); }
  std::function<HRESULT()> on_event;
};

TEST(ComObject, HasOneIdentityAndLivesUntilItsLastReference) {
  // The count belongs to the whole process, so the test compares with its starting value instead
  // of zero.
  const int locks = module_locks;
  auto source = make_com<Source>();
  auto container = query<IConnectionPointContainer>(source);
  // COM identifies an object by its `IUnknown` pointer, which has to be the same whichever
  // interface is asked for it.
  EXPECT_EQ(query<IUnknown>(container).get(), query<IUnknown>(query<IBase>(container)).get());
  EXPECT_TRUE(query<IDerived>(container));
  EXPECT_FALSE(query<IContinue>(container));

  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(IContinue::iid, point.put()), S_OK);
  source.reset();
  container.reset();
  // The connection point is now the only reference, and it must keep the whole source alive.
  EXPECT_EQ(module_locks, locks + 1);
  point.reset();
  EXPECT_EQ(module_locks, locks);
}

TEST(ConnectionPoint, RefusesWhatDoesNotFit) {
  Source source;
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(source.FindConnectionPoint(IBase::iid, point.put()), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(source.FindConnectionPoint(IContinue::iid, point.put()), S_OK);
  std::uint32_t cookie;
  // The source does not offer `IContinue`, so it cannot serve as a sink for it.
  EXPECT_EQ(point->Advise(source.identity(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(point->Unadvise(1), CONNECT_E_NOCONNECTION);
}

TEST(ConnectionPoint, SinksComeAndGoDuringAnEventAndCanStopIt) {
  Source source;
  std::string heard;
  Subscription a, b, c, d, e;
  const auto subscribe = [&](std::function<HRESULT()> on_event) {
    // The pointer from `make_com` dies with this statement, so the connection alone keeps the
    // sink.
    return Subscription(source.identity(), IContinue::iid, make_com<Sink>(on_event).get());
  };
  const auto noting = [&](char name, HRESULT answer) {
    return subscribe([&heard, name, answer] { return heard += name, answer; });
  };
  // The first event reaches the sinks that were connected when it began and still are at their
  // turn: `a` and `c`, since `b` is removed in time and `d` and `e` come too late. The second
  // reaches `c` and `d`, whose S_FALSE ends it before `e`.
  a = subscribe([&] {
    // This unadvises the very sink that is running. The lines after it still use the captures
    // stored in that sink, so it must outlive its own call.
    a = {};
    b = {};
    d = noting('d', S_FALSE);
    e = noting('e', S_OK);
    return heard += 'a', S_OK;
  });
  b = noting('b', S_OK);
  c = noting('c', S_OK);

  EXPECT_EQ(source.send(), S_OK);
  EXPECT_EQ(heard, "ac");
  EXPECT_EQ(source.send(), S_FALSE);
  EXPECT_EQ(heard, "accd");
}

// A sink that the point alone holds, and that says when it goes.
struct MortalSink : Sink {
  MortalSink(bool& gone, std::function<HRESULT()> on_event)
      : Sink(std::move(on_event)), gone(gone) {}
  ~MortalSink() override { gone = true; }
  bool& gone;
};

TEST(ConnectionPoint, ASinkUnadvisedWhileItHearsAnEventLivesUntilTheOutermostOneReturns) {
  // The event reads only this, which outlives the sink.
  static struct {
    Source* source;
    HRESULT (Source::*send)();
    int leave_at;  // The depth of the event in which the sink is unadvised.
    Subscription subscription;
    int depth;
    bool gone, gone_within_outer;
  } state;
  // With `leave_at` 2, the call at depth 1 sends a second event, and the call at depth 2 unadvises
  // the sink. Back at depth 1 the sink must still exist, since its function has not returned.
  const auto on_event = [] {
    const int depth = ++state.depth;
    if (depth < state.leave_at) (state.source->*state.send)();
    if (depth == state.leave_at) state.subscription = {};
    // Only the outermost call records this, after any inner one has returned.
    if (depth == 1) state.gone_within_outer = state.gone;
    return S_OK;
  };
  for (const auto send : {&Source::send, &Source::tell_latest}) {
    for (const int leave_at : {1, 2}) {
      SCOPED_TRACE(testing::Message() << (send == &Source::send ? "broadcast" : "to the latest")
                                      << ", unadvised at depth " << leave_at);
      Source source;
      state.source = &source;
      state.send = send;
      state.leave_at = leave_at;
      // The state is static and carries over between rounds, so it is reset before the next sink
      // is made.
      state.depth = 0;
      state.gone = state.gone_within_outer = false;
      state.subscription = Subscription(source.identity(), IContinue::iid,
                                        make_com<MortalSink>(state.gone, on_event).get());

      EXPECT_EQ((source.*send)(), S_OK);
      EXPECT_FALSE(state.gone_within_outer);
      EXPECT_TRUE(state.gone);
      // Ends the connection while the source still exists, even if the event failed to; the static
      // state outlives the source.
      state.subscription = {};
    }
  }
}

TEST(ConnectionPoint, EnumeratesTheConnectionsThatItHad) {
  Source source;
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(source.FindConnectionPoint(IContinue::iid, point.put()), S_OK);
  Sink first(nullptr), second(nullptr);
  std::uint32_t cookies[2];
  point->Advise(&first, &cookies[0]);
  point->Advise(&second, &cookies[1]);
  ComPtr<IEnumConnections> all, rest;
  ASSERT_EQ(point->EnumConnections(all.put()), S_OK);
  // Both sinks are unadvised before the enumeration is read, so it has to work from the
  // connections present when it was made.
  for (std::uint32_t cookie : cookies) point->Unadvise(cookie);

  EXPECT_EQ(all->Skip(1), S_OK);
  // The clone takes over the current position and starts at the second connection, while `Reset`
  // sends the original back to the first.
  ASSERT_EQ(all->Clone(rest.put()), S_OK);
  all->Reset();
  CONNECTDATA found[3];
  std::uint32_t fetched = 0;
  ASSERT_EQ(all->Next(1, &found[0], nullptr), S_OK);
  // Two are asked for and one is left, so the answer is S_FALSE with a count of one.
  ASSERT_EQ(rest->Next(2, &found[1], &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(found[0].sink, first.identity());
  EXPECT_EQ(found[1].cookie, cookies[1]);
  all.reset();
  rest.reset();
  // Each connection handed out carries a reference that the caller must release.
  for (int k : {0, 1}) EXPECT_EQ(found[k].sink->Release(), 1u) << "only its maker's is left";
}

TEST(Activation, FindsAClassWithAndWithoutItsVersion) {
  EXPECT_TRUE(create_instance<IovAllocator>("Brenlow.GarbageCollector10"));
  EXPECT_TRUE(create_instance<IGarbageCollector>("Brenlow.GarbageCollector"));
  // The class exists but lacks this interface, so the pointer comes back empty.
  EXPECT_FALSE(create_instance<IRekonServer>(kCollectorProgID));
  EXPECT_FALSE(CreateOvxComponent("Nobody.Nothing10", nullptr));
}

TEST(Activation, SaysWhyAClassCannotBeMade) {
  const ScratchVariable registry("REKON_REGISTRY", "registry");
  // The first identifier gets no entry, the second names a library that cannot be loaded, and the
  // third names one that loads but does not serve the class.
  const CLSID unknown{7, 1}, lost{7, 2}, disowned{7, 3};
  edit_registry([&](Registry& entries) {
    entries["class/" + guid_text(lost)] = "libgone.so";
    entries["class/" + guid_text(disowned)] = "librekoncollector.so";
    entries["name/Garbled"] = "no identifier";
  });
  void* object;
  EXPECT_EQ(CoCreateInstance(unknown, IUnknown::iid, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(lost, IUnknown::iid, &object), CO_E_DLLNOTFOUND);
  EXPECT_EQ(CoCreateInstance(disowned, IUnknown::iid, &object), CLASS_E_CLASSNOTAVAILABLE);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("Garbled", &clsid), CO_E_CLASSSTRING);
}

TEST(Registry, LosesNoEntryWhenProcessesWriteAtOnce) {
  const ScratchVariable registry("REKON_REGISTRY", "registry");
  constexpr int kWriters = 4, kEntries = 25;
  for (int writer = 0; writer < kWriters; ++writer) {
    // The parent goes straight on to fork the next writer, so the writers overlap.
    if (fork() != 0) continue;
    for (int k = 0; k < kEntries; ++k) {
      // The keys never coincide: writer 3 at `k` 2 writes 11, and together they cover 0 to 99.
      // Fewer than 100 entries at the end would mean that one process overwrote what another had
      // just added.
      edit_registry(
          [&](Registry& entries) { entries[std::to_string(k * kWriters + writer)] = "x"; });
    }
    // Leaves without running destructors or exit handlers, so that the parent alone winds up the
    // scratch registry and the test run.
    _exit(0);
  }
  while (wait(nullptr) > 0) continue;
  EXPECT_EQ(read_registry().size(), std::size_t{kWriters * kEntries});
}

TEST(Settings, ComeFromTheUsersFile) {
  const ScratchVariable config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(read_setting("A\\B", "plain"), std::nullopt);

  std::filesystem::create_directory(config.folder() / "rekon");
  // Both sections have a `plain`, and the one in `A\B` must win despite its blanks and the CRLF
  // before it. `elsewhere` is only in `A` and is not inherited.
  std::ofstream(config.folder() / "rekon/settings")
      << "[A]\nplain=1\nelsewhere=2\n[A\\B]\r\n  plain = 7 \nhex=0x1F\ntext=\"abcde\"\n"
         "bad=12x\nhuge=4294967296\n";
  EXPECT_EQ(read_setting("A\\B", "plain"), 7u);
  EXPECT_EQ(read_setting("A\\B", "hex"), 31u);
  // A text becomes the number formed by its first four characters, lowest byte first: `a` is 0x61,
  // and the fifth character is dropped.
  EXPECT_EQ(read_setting("A\\B", "text"), 0x64636261u);
  // `bad` has a letter after its digits, and `huge` is 2^32, one more than 32 bits can hold.
  for (const char* name : {"bad", "huge", "elsewhere"}) {
    EXPECT_EQ(read_setting("A\\B", name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace rekon::test
