/*
 * Stands between the engine tests and the server: text goes in as requests allocated with gc(),
 * values come back as printed text, and calls from the server land in the sink's record. The
 * constructor connects the sink and loads the functions before it initializes the server. A
 * refused edit is a test failure, while a refused value comes back as the text "refused".
 */
#include "tests/engine/worksheet.h"

#include "platform/com/activation.h"
#include "platform/values/forms.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {

srkComputeRequest* request(const char* text, _ComputeRequestType kind) {
  return rkComputeRequest::mk(gc(), kind, read(text));
}

HRESULT Sink::NotifyChanged(RequestHandle h, int status) {
  events.push_back({h, status});
  // A copy is called, since once() clears on_event from inside the running function; the copy
  // keeps that function alive until it returns.
  if (const auto react = on_event) react({h, status});
  return answer;
}

HRESULT Sink::NotifyError(RequestHandle, sCons*, sCons*) {
  ADD_FAILURE() << "errors are values";
  return S_OK;
}

HRESULT Sink::ContinuingAction(RequestHandle h, int may_interrupt) {
  return NotifyChanged(h, may_interrupt ? kEvaluating : kEvaluated);
}

Handles Sink::take(int status) {
  Handles handles;
  std::erase_if(events, [&](Event event) {
    if (event.status == status) handles.push_back(event.handle);
    return event.status == status;
  });
  return handles;
}

void Sink::once(Event awaited, std::function<void()> action) {
  on_event = [=, this](Event event) {
    if (event != awaited) return;
    // Cleared before the action, whose own events could otherwise start it again.
    on_event = nullptr;
    action();
  };
}

Worksheet::Worksheet()
    : functions(create_instance<IFunctionManager>(kFunctionManagerProgID)),
      server(create_instance<IRekonServer2>(kEngineProgID)),
      settings(query<IBuiltInEx>(server)),
      subscription(server.get(), static_cast<IRekonClient*>(&sink)) {
  functions->LoadAllFunctions();
  const auto symbolic = CreateOvxComponent(kSymbolicEngineProgID, nullptr);
  EXPECT_EQ(server->Initialize(0, 1, collector(), &sink, functions.get(), symbolic.get()), S_OK);
}

// Unload runs while the server and the sink are still alive, since members are destroyed after
// this body.
Worksheet::~Worksheet() { EXPECT_EQ(server->Unload(), S_OK); }

RequestHandle Worksheet::add(const char* text, RequestHandle after) {
  RequestHandle h = kNoRequest;
  EXPECT_EQ(server->addAfter(after, request(text), &h), S_OK);
  return h;
}

void Worksheet::update(RequestHandle h, const char* text) {
  EXPECT_EQ(server->update(h, request(text)), S_OK);
}

void Worksheet::set_unit(RequestHandle h, const char* text) {
  EXPECT_EQ(server->update(h, request(text, _unit_modify)), S_OK);
}

std::string Worksheet::value(RequestHandle h) {
  sAnyval* result = nullptr;
  return server->getValue(h, &result) == S_OK ? show(result) : "refused";
}

}  // namespace rekon::test
