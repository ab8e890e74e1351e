// How a client drives the engine, directly or through the front end.
#pragma once

#include "interfaces/collector.h"
#include "interfaces/component.h"
#include "interfaces/forms.h"
#include "interfaces/functions.h"

namespace rekon {

inline constexpr char kEngineProgID[] = "Brenlow.CoreComputeEng10";
inline constexpr char kFrontEndProgID[] = "Brenlow.RekonFrontEnd10";

enum _ComputeRequestType : int {
  _Placeholder = 1,
  _Eval = 2,
  _Define = 3,
  _unit_modify = 4,
};

// What a region of the worksheet asks for. It belongs to the client.
struct srkComputeRequest : Record<ComputeRequest> {
  _ComputeRequestType _compute_request_type;
  char _should_optimize;
  union {
    sCons* _cons;
    sAnyval* _anyval;      // Of an _Eval.
    sDefn* _defn;          // Of a _Define.
    sAnyval* _unit_value;  // Of a _unit_modify.
  };
};

// Names a request to the server that gave it out.
using RequestHandle = long;
inline constexpr RequestHandle kNoRequest = 0;
inline constexpr RequestHandle kLastRequest = -1;
inline constexpr RequestHandle kFirstRequest = -2;  // The head, after the built-in definitions.

enum RequestStatus : int {
  kStatusStale = 0,
  kStatusComputing = 1,
  kStatusComputed = 3,
};

// Events arrive from inside the call that causes them, and a sink may call the server back. A sink
// of the engine that answers S_FALSE keeps the event from the sinks advised after it.
struct IRekonClient : IUnknown {
  static constexpr IID iid{0x957aeebd8f85fce0, 0x30f2fd551606d8a7};

  virtual HRESULT NotifyChanged(RequestHandle h, int status) = 0;
  virtual HRESULT NotifyError(RequestHandle h, sCons* location, sCons* error) = 0;
  virtual HRESULT ContinuingAction(RequestHandle h, int may_interrupt) = 0;
};

struct IRekonServer : IUnknown {
  static constexpr IID iid{0xeba0da0f39a44230, 0x284aeae54cff0c91};

  // Debug lines go to standard error, or to standard output when `debugSink` is 0. The client keeps
  // `cont` (which may be null) and `fm` alive until Unload.
  virtual HRESULT Initialize(int unused, int debugSink, IGarbageCollector* gc, IContinue* cont,
                             IFunctionManager* fm, IOvxComponent* symbolic) = 0;
  virtual HRESULT Unload() = 0;
  virtual HRESULT addAfter(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) = 0;
  virtual HRESULT addBefore(RequestHandle h, srkComputeRequest* req, RequestHandle* newHandle) = 0;
  virtual HRESULT remove(RequestHandle h, RequestHandle* previous) = 0;
  virtual HRESULT update(RequestHandle h, srkComputeRequest* req) = 0;
  // Computes on demand. An error of the request is its value, not a failing result. Asked during a
  // computation, it may answer the text "pending"; kStatusComputed then says when to ask again.
  virtual HRESULT getValue(RequestHandle h, sAnyval** out) = 0;
};

struct IRekonServer2 : IRekonServer {
  static constexpr IID iid{0x4c54123030ae1616, 0x4fafc1bf885f1bdc};

  // Neither adds a reference.
  virtual HRESULT GetGarbageCollector(IGarbageCollector** out) = 0;
  virtual HRESULT GetAllocator(IovAllocator** out) = 0;
};

struct IInterpreter : IUnknown {
  static constexpr IID iid{0xb6aa43e3b67a5ba6, 0x6647d0b1b6f96b5c};

  // Evaluates an S-expression. Answers 0 and an empty text, or 1 and a message of at most `size`
  // bytes.
  virtual HRESULT Interpret(const char* text, int size, char* buffer) = 0;
};

}  // namespace rekon
