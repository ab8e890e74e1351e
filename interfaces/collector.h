// The collector service. One object answers both interfaces.
#pragma once

#include <cstddef>

#include "interfaces/unknown.h"
#include "interfaces/values.h"

namespace rekon {

struct sFrame;
struct sGlobalsDEQ;
struct sOpCode;
struct sUfxFrame;

inline constexpr char kCollectorProgID[] = "Brenlow.GarbageCollector10";

struct IGarbageCollector : IUnknown {
  static constexpr IID iid{0x1d961b79bb87cd60, 0xb9cf544cce1184e4};

  // Makes a value stack a root: every collection scans the memory from *top up to *end.
  virtual HRESULT set_stack_root(void** top, void** end) = 0;
  virtual HRESULT set_globals_root(sGlobalsDEQ* globals) = 0;
  virtual HRESULT set_frame_root(sFrame** frame) = 0;
  virtual HRESULT set_ufx_frame_root(sUfxFrame** frame) = 0;
  virtual HRESULT Collect() = 0;
  virtual HRESULT CollectIfNeeded() = 0;
  virtual HRESULT CreateObject(BaseType kind, sAnyval** out) = 0;
  // A handle is a slot that keeps alive whatever is stored in it.
  virtual HRESULT AllocHandle(sAnyval*** out) = 0;
  virtual HRESULT RemoveHandle(sAnyval** handle) = 0;
  virtual HRESULT AllocConsHandle(sCons*** out) = 0;
  virtual HRESULT RemoveConsHandle(sCons** handle) = 0;
  virtual HRESULT Generation(int* out) = 0;
  virtual HRESULT Compact() = 0;
};

// Every maker answers E_OUTOFMEMORY when it is refused. A record comes unfilled: its caller writes
// the kind and every field.
struct IovAllocator : IUnknown {
  static constexpr IID iid{0xed01e06c4dd26aae, 0x1c0e94308e6e3bd8};

  // Zeroed memory that is scanned for pointers.
  virtual HRESULT gcAlloc(void** out, std::size_t size) = 0;
  virtual HRESULT gcFree(void* memory) = 0;
  virtual HRESULT mkComplex(sComplex** out) = 0;
  virtual HRESULT mkCons(sCons** out) = 0;
  virtual HRESULT mkOpCode(sOpCode** out) = 0;
  // Zeros that are not scanned.
  virtual HRESULT mkDblVec(double** out, std::size_t count) = 0;
};

}  // namespace rekon
