// What a long chain of definitions costs to load and to edit, through the front end as a host
// drives it: x1 is 1, and each xk after it is (xk-1 * 1.0001) + 1.
#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/built_ins.h"
#include "platform/com/activation.h"
#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"
#include "platform/values/forms.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// Notes the regions that have become stale, as a host does to show them again.
class StaleRegions final : public ComObject<IRekonClient> {
 public:
  HRESULT NotifyChanged(RequestHandle h, int status) override {
    if (status == kStatusStale) handles.push_back(h);
    return S_OK;
  }
  HRESULT NotifyError(RequestHandle, sCons*, sCons*) override { return S_OK; }
  HRESULT ContinuingAction(RequestHandle, int) override { return S_OK; }

  std::vector<RequestHandle> handles;
};

class Chain {
 public:
  Chain() {
    functions_->LoadAllFunctions();
    symbolic_->Initialize(collector());
    server_->Initialize(0, 1, collector(), nullptr, functions_.get(), symbolic_.get());
  }
  Chain(const Chain&) = delete;
  ~Chain() { server_->Unload(); }

  // Adds the regions and shows them all; false when the last one is not what it should be.
  bool load(int length) {
    head_ = add("(-DEFINE x1 1)");
    for (int k = 2; k <= length; ++k) {
      add("(-DEFINE x" + std::to_string(k) + " (-plus (-mult x" + std::to_string(k - 1) +
          " 1.0001) 1))");
    }
    end_ = add("(-EVAL x" + std::to_string(length) + ")");
    return show_stale() && value(end_) == expected(1, length);
  }

  // Gives the head a new value, and shows every region that has become stale.
  bool edit(int length) {
    ++head_value_;
    server_->update(head_, request("(-DEFINE x1 " + std::to_string(head_value_) + ")"));
    return show_stale() && value(end_) == expected(head_value_, length);
  }

 private:
  static srkComputeRequest* request(const std::string& text) {
    return rkComputeRequest::mk(gc(), _Eval, read(text));
  }

  RequestHandle add(const std::string& text) {
    RequestHandle h = kNoRequest;
    server_->addAfter(kLastRequest, request(text), &h);
    return h;
  }

  std::string value(RequestHandle h) {
    sAnyval* result = nullptr;
    server_->getValue(h, &result);
    return result != nullptr ? show(result) : "none";
  }

  // Top to bottom, which is the order of the handles of regions that were appended.
  bool show_stale() {
    std::vector<RequestHandle> stale = std::exchange(sink_.handles, {});
    std::ranges::sort(stale);
    const auto [last, end] = std::ranges::unique(stale);
    stale.erase(last, end);
    for (const RequestHandle h : stale) {
      if (value(h).starts_with("error")) return false;
    }
    return true;
  }

  static std::string expected(int head, int length) {
    double x = head;
    for (int k = 2; k <= length; ++k) x = x * 1.0001 + 1;
    return show(make_number(gc(), x));
  }

  ComPtr<IFunctionManager> functions_ = create_instance<IFunctionManager>(kFunctionManagerProgID);
  ComPtr<IOvxComponent> symbolic_ = CreateOvxComponent(kSymbolicEngineProgID, collector());
  ComPtr<IRekonServer> server_ = create_instance<IRekonServer>(kFrontEndProgID);
  StaleRegions sink_;
  Subscription subscription_{server_.get(), static_cast<IRekonClient*>(&sink_)};
  RequestHandle head_ = kNoRequest;
  RequestHandle end_ = kNoRequest;
  int head_value_ = 1;
};

// The load with its first computation, and what the collector holds afterwards for each region.
void Load(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto chain = std::make_unique<Chain>();
    state.ResumeTiming();
    if (!chain->load(length)) state.SkipWithError("the chain came out wrong");
    state.PauseTiming();
    GC_gcollect();
    state.counters["bytes_per_region"] = static_cast<double>(GC_get_memory_use()) / length;
    chain.reset();  // Taking it down is no part of the load.
    state.ResumeTiming();
  }
}
BENCHMARK(Load)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One edit of the head, which every region depends on, with the regions shown again.
void EditHead(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  Chain chain;
  if (!chain.load(length)) state.SkipWithError("the chain came out wrong");
  for (auto _ : state) {
    if (!chain.edit(length)) state.SkipWithError("the edit came out wrong");
  }
}
BENCHMARK(EditHead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace rekon::test
