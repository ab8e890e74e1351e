// The front end's request list over an engine that computes nothing, and shows what it was sent.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "frontend/pp_list.h"
#include "tests/frontend/regions.h"

namespace rekon::test {

// A handle that it did not give out fails the test.
class RecordingEngine final : public ComObject<IRekonServer, EventSource<IRekonClient>> {
 public:
  struct Entry {
    RequestHandle handle;
    std::string request;
    std::string unit;
  };

  HRESULT Initialize(int, int, IGarbageCollector*, IContinue*, IFunctionManager*,
                     IOvxComponent*) override {
    return S_OK;
  }
  HRESULT Unload() override { return S_OK; }
  HRESULT addAfter(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) override;
  HRESULT addBefore(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) override;
  HRESULT remove(RequestHandle h, RequestHandle* previous) override;
  HRESULT update(RequestHandle h, srkComputeRequest* req) override;
  // The value of a request is the text "computed".
  HRESULT getValue(RequestHandle h, sAnyval** out) override;

  std::list<Entry> entries;
  // Called once, at the end of the next update, as an engine would send its events from there.
  std::function<void()> on_update;

 private:
  std::list<Entry>::iterator find(RequestHandle h);

  RequestHandle latest_handle_ = 0;
};

class RecordedDocument {
 public:
  // Its regions have the handles from 1000 up.
  explicit RecordedDocument(const std::vector<std::string>& regions = {});
  ~RecordedDocument() { list.clear(); }

  RequestHandle add(PPNode::Side side, RequestHandle h, std::string_view text);
  RequestHandle append(std::string_view text) {
    return add(PPNode::Side::kAfter, kLastRequest, text);
  }
  std::string value(RequestHandle h);
  // The engine's requests, with their units. The numbers of global temporaries are left out, since
  // they depend on the tests that ran before.
  std::vector<std::string> sent() const;

  RecordingEngine engine;  // Its connection point serves as the front end's.
  Sink sink;
  Subscription subscription{engine.identity(), static_cast<IRekonClient*>(&sink)};
  PPList list{engine};
};

}  // namespace rekon::test
