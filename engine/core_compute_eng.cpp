// The life of the engine object, and the events that it sends.
#include "engine/core_compute_eng.h"

#include "engine/built_in_env.h"
#include "engine/environments.h"
#include "platform/com/activation.h"
#include "platform/values/shared.h"
#include "support/debug.h"

namespace rekon {
namespace {

template <class T>
HRESULT hand_out(T* object, T** out) {
  if (out == nullptr) return E_POINTER;
  if (object == nullptr) return E_FAIL;
  *out = object;
  return S_OK;
}

}  // namespace

CCoreComputeEng::~CCoreComputeEng() { debug_hook().NotifyDestruction("CCoreComputeEng"); }

HRESULT CCoreComputeEng::Initialize(int, int debugSink, IGarbageCollector* gc, IContinue* cont,
                                    IFunctionManager* fm, IOvxComponent* symbolic) try {
  if (resources_) return E_FAIL;
  const auto allocator = query<IovAllocator>(gc);
  if (!allocator) return E_INVALIDARG;
  turn_on_united_values();
  set_debug_sink(debugSink);

  IovAllocator* alloc = allocator.get();
  std::unique_ptr<Resources> resources(new Resources{
      {},
      gc,
      allocator,
      cont,
      symbolic,
      CreateOvxComponent(kTranslatorProgID, nullptr),
      CreateOvxComponent(CLSID_Compiler, alloc),
      create_instance<ICoreUnits>(kUnitsProgID),
  });
  if (!resources->compiler) return E_FAIL;

  Environment* built_ins = make_built_ins_env(
      alloc, &resources->table, &requests_.anchor(),
      make_builtin_env(alloc, fm, resources->units.get(), &unit_system_), make_symbolic_env(alloc));
  resources->context = {alloc,
                        resources->compiler.get(),
                        this,
                        built_ins,
                        resources->table.built_in_tracking_env(built_ins),
                        this};
  resources_ = std::move(resources);
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT CCoreComputeEng::Unload() {
  if (serving_) return E_FAIL;
  requests_.clear();
  resources_.reset();
  return S_OK;
}

HRESULT CCoreComputeEng::GetGarbageCollector(IGarbageCollector** out) {
  return hand_out(resources_ ? resources_->collector.get() : nullptr, out);
}

HRESULT CCoreComputeEng::GetAllocator(IovAllocator** out) {
  return hand_out(resources_ ? allocator() : nullptr, out);
}

Environment* CCoreComputeEng::ActiveEnvironment(RKNode& node) {
  return table().tracking_env(node.view());
}

PositionalEnv CCoreComputeEng::ViewFrom(RKNode& node) {
  return PositionalEnv(&table(), &node, CurrentEnvironment());
}

void CCoreComputeEng::BeginNodeComputation(RKNode& node) {
  ++depth_;
  NotifyChanged(node, kStatusComputing);
}

void CCoreComputeEng::EndNodeComputation(RKNode& node) {
  --depth_;
  NotifyChanged(node, kStatusComputed);
}

// An edit that a sink makes meanwhile is announced from within that edit. The list keeps its room
// for the next edit, which mostly makes as many stale again.
void CCoreComputeEng::AnnounceStale() {
  if (stale_.empty()) return;
  std::vector<RequestHandle> stale = std::exchange(stale_, {});
  for (const RequestHandle h : stale) NotifyChanged(h, kStatusStale);
  if (stale_.empty()) {
    stale.clear();
    stale_ = std::move(stale);
  }
}

// Under the handle as the client gave it, which may be kLastRequest.
void CCoreComputeEng::NotifyChanged(RequestHandle h, RequestStatus status) {
  const RKNode* node = NodeFromHandle(h);
  if (node == nullptr || node->removed) return;
  broadcast([&](IRekonClient* sink) { return sink->NotifyChanged(h, status); });
}

void CCoreComputeEng::NotifyChanged(const RKNode& node, RequestStatus status) {
  if (node.removed) return;
  const RequestHandle h = node.handle();
  broadcast([&](IRekonClient* sink) { return sink->NotifyChanged(h, status); });
}

void CCoreComputeEng::ContinuingAction(bool may_interrupt) {
  broadcast([&](IRekonClient* sink) { return sink->ContinuingAction(kNoRequest, may_interrupt); });
}

}  // namespace rekon
