// Regions written as text, and a sink that notes what it hears.
#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/values/forms.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {

inline srkComputeRequest* region(std::string_view text) {
  return rkComputeRequest::mk(gc(), _Eval, read(text));
}

inline srkComputeRequest* unitModification(std::string_view text) {
  return rkComputeRequest::mk(gc(), _unit_modify, read(text));
}

class Sink final : public ComObject<IRekonClient> {
 public:
  HRESULT NotifyChanged(RequestHandle h, int status) override {
    if (status == kStatusStale) stale_.push_back(h);
    if (reaction) reaction(h, status);
    return S_OK;
  }
  HRESULT NotifyError(RequestHandle h, sCons*, sCons*) override { return noteOther(h); }
  HRESULT ContinuingAction(RequestHandle h, int) override { return noteOther(h); }

  // The regions announced as stale since the last call, in order.
  std::vector<RequestHandle> takeStale() { return std::exchange(stale_, {}); }

  std::function<void(RequestHandle, int status)> reaction;
  std::vector<RequestHandle> other_events;

 private:
  HRESULT noteOther(RequestHandle h) {
    other_events.push_back(h);
    return S_OK;
  }

  std::vector<RequestHandle> stale_;
};

}  // namespace rekon::test
