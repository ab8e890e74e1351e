// An engine, made by its ProgID, with a sink that keeps a record of its events.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "interfaces/built_ins.h"
#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"

namespace rekon::test {

using Handles = std::vector<RequestHandle>;

srkComputeRequest* request(const char* text, _ComputeRequestType kind = _Eval);

class Sink : public ComObject<IRekonClient, IContinue> {
 public:
  // ContinuingAction is recorded under these two, beside the statuses of NotifyChanged.
  static constexpr int kEvaluating = -1;
  static constexpr int kEvaluated = -2;

  struct Event {
    RequestHandle handle;
    int status;

    bool operator==(const Event&) const = default;
  };

  HRESULT NotifyChanged(RequestHandle h, int status) override;
  HRESULT NotifyError(RequestHandle, sCons*, sCons*) override;
  HRESULT ContinuingAction(RequestHandle h, int may_interrupt) override;
  HRESULT FContinue() override { return interrupting ? S_FALSE : S_OK; }

  // The handles of the recorded events with this status, which leave the record.
  Handles take(int status);
  // Has `action` run inside the next such event.
  void once(Event event, std::function<void()> action);

  std::vector<Event> events;
  std::function<void(Event)> on_event;
  HRESULT answer = S_OK;
  bool interrupting = false;
};

class Worksheet : public testing::Test {
 protected:
  Worksheet();
  ~Worksheet() override;

  RequestHandle add(const char* text, RequestHandle after = kLastRequest);
  void update(RequestHandle h, const char* text);
  void set_unit(RequestHandle h, const char* text);
  // As the host would print it.
  std::string value(RequestHandle h);
  std::string evaluate(const char* text) { return value(add(text)); }

  Sink sink;
  ComPtr<IFunctionManager> functions;
  ComPtr<IRekonServer2> server;
  ComPtr<IBuiltInEx> settings;
  Subscription subscription;
};

}  // namespace rekon::test
