// The engine object.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/action_chain_table.h"
#include "engine/action_context.h"
#include "engine/request_list.h"
#include "engine/stored_requests.h"
#include "interfaces/built_ins.h"
#include "interfaces/units.h"
#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"
#include "runtime/value_stack.h"

namespace rekon {

inline constexpr CLSID CLSID_CoreComputeEng{0x6f1d84c2b95e4a07, 0xa3c8527e0d49b1f6};

// The answer of getValue while another computation is running.
inline constexpr std::string_view kPending = "pending";

// A sink may call any method from any event. What would pull the ground from under a computation is
// queued, and stale requests are announced only when an edit is complete. Unload alone is refused
// there, with E_FAIL, as is every call that needs Initialize first.
class CCoreComputeEng final
    : public ComObject<Extending<IRekonServer2, IRekonServer>, Extending<IBuiltInEx, IBuiltIn>,
                       IOvxComponent, IInterpreter, EventSource<IRekonClient>>,
      private ActionProgress {
 public:
  ~CCoreComputeEng() override;

  // core_compute_eng.cpp
  HRESULT Initialize(int unused, int debugSink, IGarbageCollector* gc, IContinue* cont,
                     IFunctionManager* fm, IOvxComponent* symbolic) override;
  HRESULT Unload() override;
  HRESULT GetGarbageCollector(IGarbageCollector** out) override;
  HRESULT GetAllocator(IovAllocator** out) override;

  // requests.cpp
  HRESULT addAfter(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) override;
  HRESULT addBefore(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) override;
  HRESULT remove(RequestHandle h, RequestHandle* previous) override;
  HRESULT update(RequestHandle h, srkComputeRequest* req) override;
  HRESULT getValue(RequestHandle h, sAnyval** out) override;

  // built_in_variables.cpp
  HRESULT DefineVariable(const char* name, sAnyval* value) override;
  HRESULT GetVariableValue(const char* name, sAnyval** out) override;
  HRESULT GetTOL(double* out) override;
  HRESULT GetCTOL(double* out) override;
  HRESULT GetORIGIN(int* out) override;
  HRESULT GetPRNCOLWIDTH(int* out) override;
  HRESULT GetPRNPRECISION(int* out) override;
  HRESULT GetSeed(int* out) override;
  HRESULT GetUnitSystem(int* out) override;
  HRESULT SetTOL(double tolerance) override;
  HRESULT SetCTOL(double tolerance) override;
  HRESULT SetORIGIN(int origin) override;
  HRESULT SetPRNCOLWIDTH(unsigned width) override;
  HRESULT SetPRNPRECISION(unsigned precision) override;
  HRESULT SetSeed(int seed) override;
  HRESULT SetUnitSystem(int system) override;
  HRESULT DefineInput(int n, sAnyval* value) override;
  HRESULT SetVariable(const char* name, sAnyval* value) override;
  HRESULT SetCWD(const char* path) override;
  HRESULT GetOutput(int n, sAnyval** out) override;
  HRESULT GetVariableValueAt(RequestHandle h, const char* name, sAnyval** out) override;
  HRESULT UndefineVariable(const char* name) override;
  HRESULT SingleDefine(const char* name, sAnyval* value) override;

  // evaluation.cpp
  HRESULT Initialize(IUnknown*) override { return S_OK; }
  HRESULT Eval(UfxCallContext* cc, int arity, sAnyval** inputs, sAnyval** output) override;
  HRESULT Interpret(const char* text, int size, char* buffer) override;

  // For the request nodes and the stored requests.
  IovAllocator* allocator() const { return resources_->allocator.get(); }
  ActionChainTable& table() { return resources_->table; }
  const ActionContext& action_context() const { return resources_->context; }
  RequestList& requests() { return requests_; }
  RKNode* NodeFromHandle(RequestHandle h) const { return requests_.node(h); }
  bool is_computing() const { return depth_ > 0; }
  void DeleteNode(RKNode& node);
  void BeginNodeComputation(RKNode& node);
  void EndNodeComputation(RKNode& node);
  void NotifyChanged(RequestHandle h, RequestStatus status);
  // The same, for a node that is known to be in the list; a computation keeps it there.
  void NotifyChanged(const RKNode& node, RequestStatus status);
  void NoteStale(RequestHandle h) { stale_.push_back(h); }
  // The definitions above `node`, then all that is built in; read on behalf of the running step.
  Environment* ActiveEnvironment(RKNode& node);
  // The same, read on nobody's behalf. It stays the same from Initialize to Unload.
  PositionalEnv ViewFrom(RKNode& node);

 private:
  // What exists from Initialize to Unload, in memory that the collector scans.
  struct Resources : Traceable {
    ComPtr<IGarbageCollector> collector;
    ComPtr<IovAllocator> allocator;
    IContinue* continue_callback;
    ComPtr<IOvxComponent> symbolic;
    ComPtr<IOvxComponent> translator;
    ComPtr<IOvxComponent> compiler;
    ComPtr<ICoreUnits> units;
    ActionChainTable table{allocator.get()};
    ActionContext context = {};
    // A user of the evaluators' value stack for as long as the engine lives, so that the collector
    // is told of that stack once rather than at every evaluation.
    ValueStack value_stack{collector.get()};
  };

  // The built-in variables as they are at each lookup, then units and functions, then symbols.
  Environment* CurrentEnvironment() const { return resources_->context.built_ins; }

  // Runs the body of a client's call, and then whatever has become due.
  template <class Body>
  HRESULT Serve(Body body);
  void AnnounceStale();
  void RunStoredRequests();
  bool must_defer() const { return is_computing() || !stored_.empty(); }

  void ContinuingAction(bool may_interrupt) override;

  HRESULT Add(RequestList::Side side, RequestHandle h, srkComputeRequest* req, RequestHandle* out);

  RKNode* BuiltInDefinition(const char* name);
  HRESULT PostDefinition(const char* name, const std::function<srkComputeRequest*()>& request);
  HRESULT Define(const char* name, const std::function<sAnyval*()>& value);
  HRESULT DefineNumber(const char* name, double number);
  HRESULT GetReal(const char* name, double* out);
  HRESULT GetInteger(const char* name, int* out);
  HRESULT InvalidateAll();

  sAnyval* Run(sLambda* code, sAnyval* default_env, sAnyval* alternate_env, sAnyval* selector);
  sAnyval* EvalInEngine(sLambda* code, sAnyval* environment);
  bool EnsureInitialized();
  const char* InterpretText(const char* text);

  ComPtr<IFunctionManager> own_functions_;  // When Interpret had to make one.
  std::unique_ptr<Resources> resources_;
  RequestList requests_;
  int initial_seed_ = 1;
  int current_seed_ = 1;
  int unit_system_ = SI_SYSTEM;

  int depth_ = 0;  // The number of nodes that are being computed.
  bool serving_ = false;
  bool replaying_ = false;
  std::vector<RequestHandle> stale_;  // Not announced yet.
  StoredRequests stored_;
};

template <class Body>
HRESULT CCoreComputeEng::Serve(Body body) {
  if (!resources_) return E_FAIL;
  const ComPtr<IUnknown> self = identity();  // A sink may drop the client's last reference.
  const SavedValue serving(serving_, true);
  const auto inquiry = table().inquire();
  HRESULT result;
  try {
    result = body();
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  } catch (const char*) {  // The caller has left next to no stack.
    result = E_FAIL;
  }
  AnnounceStale();
  RunStoredRequests();
  return result;
}

}  // namespace rekon
