// The component that a host talks to. It looks like the engine, and drives one of its own, but it
// also understands solve blocks, global definitions and the definitions that write files.
#pragma once

#include "frontend/pp_list.h"
#include "interfaces/built_ins.h"
#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"

namespace rekon {

inline constexpr CLSID CLSID_RekonFrontEnd{0x6d3e81f4b20c97a5, 0xe1578ac94f026bd3};

// Between Initialize and Unload the engine holds a reference to it, as its sink. At any other time
// every method that needs the engine answers E_FAIL.
class CRekonFrontEnd final
    : public ComObject<Extending<IRekonServer2, IRekonServer>, Extending<IBuiltInEx, IBuiltIn>,
                       IRekonClient, EventSource<IRekonClient>> {
 public:
  CRekonFrontEnd();
  ~CRekonFrontEnd() override;

  HRESULT Initialize(int unused, int debugSink, IGarbageCollector* gc, IContinue* cont,
                     IFunctionManager* fm, IOvxComponent* symbolic) override;
  HRESULT Unload() override;
  HRESULT addAfter(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) override;
  HRESULT addBefore(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) override;
  HRESULT remove(RequestHandle h, RequestHandle* previous) override;
  HRESULT update(RequestHandle h, srkComputeRequest* req) override;
  HRESULT getValue(RequestHandle h, sAnyval** out) override;
  HRESULT GetGarbageCollector(IGarbageCollector** out) override;
  HRESULT GetAllocator(IovAllocator** out) override;

  // The engine's events.
  HRESULT NotifyChanged(RequestHandle h, int status) override;
  HRESULT NotifyError(RequestHandle h, sCons* location, sCons* error) override;
  HRESULT ContinuingAction(RequestHandle h, int may_interrupt) override;

  HRESULT GetVariableValueAt(RequestHandle h, const char* name, sAnyval** out) override;

  // The other variables are the engine's alone.
#define REKON_FORWARD(method, parameters, arguments) \
  HRESULT method parameters override { return built_ins_ ? built_ins_->method arguments : E_FAIL; }
  // clang-format off
  REKON_FORWARD(DefineVariable, (const char* name, sAnyval* value), (name, value))
  REKON_FORWARD(GetVariableValue, (const char* name, sAnyval** out), (name, out))
  REKON_FORWARD(GetTOL, (double* out), (out))
  REKON_FORWARD(GetCTOL, (double* out), (out))
  REKON_FORWARD(GetORIGIN, (int* out), (out))
  REKON_FORWARD(GetPRNCOLWIDTH, (int* out), (out))
  REKON_FORWARD(GetPRNPRECISION, (int* out), (out))
  REKON_FORWARD(GetSeed, (int* out), (out))
  REKON_FORWARD(GetUnitSystem, (int* out), (out))
  REKON_FORWARD(SetTOL, (double tolerance), (tolerance))
  REKON_FORWARD(SetCTOL, (double tolerance), (tolerance))
  REKON_FORWARD(SetORIGIN, (int origin), (origin))
  REKON_FORWARD(SetPRNCOLWIDTH, (unsigned width), (width))
  REKON_FORWARD(SetPRNPRECISION, (unsigned precision), (precision))
  REKON_FORWARD(SetSeed, (int seed), (seed))
  REKON_FORWARD(SetUnitSystem, (int system), (system))
  REKON_FORWARD(DefineInput, (int n, sAnyval* value), (n, value))
  REKON_FORWARD(SetVariable, (const char* name, sAnyval* value), (name, value))
  REKON_FORWARD(SetCWD, (const char* path), (path))
  REKON_FORWARD(GetOutput, (int n, sAnyval** out), (n, out))
  REKON_FORWARD(UndefineVariable, (const char* name), (name))
  REKON_FORWARD(SingleDefine, (const char* name, sAnyval* value), (name, value))
  // clang-format on
#undef REKON_FORWARD

 private:
  ComPtr<IRekonServer2> engine_;
  ComPtr<IBuiltInEx> built_ins_;
  ComPtr<IovAllocator> allocator_;
  Subscription engine_events_;
  PPList list_{*this};
};

}  // namespace rekon
