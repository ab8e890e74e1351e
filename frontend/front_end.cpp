#include "frontend/front_end.h"

#include <utility>

#include "platform/com/activation.h"
#include "support/debug.h"

namespace rekon {
namespace {

constexpr char kDebugName[] = "RekonFrontEnd";

HRESULT createEngine(ComPtr<IRekonServer2>& engine) {
  CLSID clsid;
  if (const HRESULT result = CLSIDFromProgID(kEngineProgID, &clsid); FAILED(result)) return result;
  void* object = nullptr;
  const HRESULT result = CoCreateInstance(clsid, IRekonServer2::iid, &object);
  engine = ComPtr<IRekonServer2>::adopt(static_cast<IRekonServer2*>(object));
  return result;
}

}  // namespace

CRekonFrontEnd::CRekonFrontEnd() { debug_hook().NotifyCreation(kDebugName); }

CRekonFrontEnd::~CRekonFrontEnd() { debug_hook().NotifyDestruction(kDebugName); }

HRESULT CRekonFrontEnd::Initialize(int unused, int debugSink, IGarbageCollector* gc,
                                   IContinue* cont, IFunctionManager* fm, IOvxComponent* symbolic) {
  if (engine_) return E_FAIL;
  ComPtr<IRekonServer2> engine;
  HRESULT result = createEngine(engine);
  if (SUCCEEDED(result)) result = engine->Initialize(unused, debugSink, gc, cont, fm, symbolic);
  if (FAILED(result)) return result;

  auto allocator = query<IovAllocator>(gc);
  auto built_ins = query<IBuiltInEx>(engine);
  if (!allocator || !built_ins) {
    engine->Unload();
    return E_NOINTERFACE;
  }
  engine_ = std::move(engine);
  built_ins_ = std::move(built_ins);
  allocator_ = std::move(allocator);
  list_.attach(engine_.get(), allocator_.get());
  engine_events_ = Subscription(engine_.get(), static_cast<IRekonClient*>(this));
  return S_OK;
}

HRESULT CRekonFrontEnd::Unload() {
  // An engine that lets go of all its requests at once spares the regions a removal each. They
  // still leave one by one, and with the same events, but without it.
  const bool unloaded = engine_ && SUCCEEDED(engine_->Unload());
  if (unloaded) list_.core().detach();
  list_.clear();
  engine_events_ = {};
  if (const auto engine = std::move(engine_); engine && !unloaded) engine->Unload();
  built_ins_.reset();
  allocator_.reset();
  return S_OK;
}

HRESULT CRekonFrontEnd::addAfter(RequestHandle h, srkComputeRequest* req,
                                 RequestHandle* newHandle) {
  return engine_ ? list_.add(PPNode::Side::kAfter, h, req, newHandle) : E_FAIL;
}

HRESULT CRekonFrontEnd::addBefore(RequestHandle h, srkComputeRequest* req,
                                  RequestHandle* newHandle) {
  return engine_ ? list_.add(PPNode::Side::kBefore, h, req, newHandle) : E_FAIL;
}

HRESULT CRekonFrontEnd::remove(RequestHandle h, RequestHandle* previous) {
  return engine_ ? list_.remove(h, previous) : E_FAIL;
}

HRESULT CRekonFrontEnd::update(RequestHandle h, srkComputeRequest* req) {
  return engine_ ? list_.update(h, req) : E_FAIL;
}

HRESULT CRekonFrontEnd::getValue(RequestHandle h, sAnyval** out) {
  return engine_ ? list_.getValue(h, out) : E_FAIL;
}

HRESULT CRekonFrontEnd::GetVariableValueAt(RequestHandle h, const char* name, sAnyval** out) {
  return engine_ ? list_.getVariableValueAt(h, name, out) : E_FAIL;
}

HRESULT CRekonFrontEnd::GetGarbageCollector(IGarbageCollector** out) {
  if (out == nullptr) return E_POINTER;
  return engine_ ? engine_->GetGarbageCollector(out) : E_FAIL;
}

HRESULT CRekonFrontEnd::GetAllocator(IovAllocator** out) {
  if (out == nullptr) return E_POINTER;
  return engine_ ? engine_->GetAllocator(out) : E_FAIL;
}

HRESULT CRekonFrontEnd::NotifyChanged(RequestHandle h, int status) {
  list_.relayNotifyChanged(h, status);
  return S_OK;
}

HRESULT CRekonFrontEnd::NotifyError(RequestHandle h, sCons* location, sCons* error) {
  list_.relayNotifyError(h, location, error);
  return S_OK;
}

HRESULT CRekonFrontEnd::ContinuingAction(RequestHandle h, int may_interrupt) {
  list_.relayContinuingAction(h, may_interrupt);
  return S_OK;
}

}  // namespace rekon
