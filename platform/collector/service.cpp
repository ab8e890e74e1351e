// The collector service. Its objects hold no state: all of them stand for the one heap.
#include <gc/gc.h>

#include <cstdint>
#include <new>

#include "interfaces/collector.h"
#include "interfaces/instruction.h"
#include "platform/collector/heap.h"
#include "platform/collector/stack_roots.h"
#include "platform/com/module.h"

namespace rekon {
namespace {

constexpr CLSID CLSID_GarbageCollector{0x6e2d91b04c7fa358, 0xb1d7305e8a49c6f2};

// A null from the heap becomes E_OUTOFMEMORY here, and `*out` is written either way, so after a
// failure the caller finds null there. `out` itself is not checked.
template <class T>
HRESULT hand_out(T** out, void* memory) {
  *out = static_cast<T*>(memory);
  return memory != nullptr ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT new_record(T** out) {
  return hand_out(out, heap::allocate(sizeof(T)));
}

// A handle is one zeroed pointer-sized slot that is scanned but never collected. Whatever value is
// stored in it stays alive until the slot is given back through gcFree.
template <class T>
HRESULT new_handle(T*** out) {
  return hand_out(out, heap::allocate_root(sizeof(T*)));
}

class GarbageCollector final : public ComObject<IGarbageCollector, IovAllocator> {
 public:
  // Takes the addresses of two words, not the bounds themselves. Each collection reads both words
  // afresh, so the stack may grow or move, but the words must stay valid until ov_delete_stack
  // ends the registration.
  HRESULT set_stack_root(void** top, void** end) override {
    if (top == nullptr || end == nullptr) return E_POINTER;
    // Growing the list of stacks can throw, and callers of the interface expect an HRESULT.
    try {
      add_stack_root(top, end);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // These serve a collector that knows the layout of every record; this one needs none of them.
  HRESULT set_globals_root(sGlobalsDEQ*) override { return E_NOTIMPL; }
  HRESULT set_frame_root(sFrame**) override { return E_NOTIMPL; }
  HRESULT set_ufx_frame_root(sUfxFrame**) override { return E_NOTIMPL; }
  HRESULT CreateObject(BaseType, sAnyval**) override { return E_NOTIMPL; }

  HRESULT Collect() override {
    GC_gcollect();
    return S_OK;
  }
  // Allocation itself collects when that is due.
  HRESULT CollectIfNeeded() override { return S_OK; }
  // Nothing moves, but free pages go back to the system.
  HRESULT Compact() override {
    GC_gcollect_and_unmap();
    return S_OK;
  }
  // The number of collections so far, so a changed value tells that one has run in between.
  HRESULT Generation(int* out) override {
    *out = static_cast<int>(GC_get_gc_no());
    return S_OK;
  }

  HRESULT AllocHandle(sAnyval*** out) override { return new_handle(out); }
  HRESULT RemoveHandle(sAnyval** handle) override { return gcFree(handle); }
  HRESULT AllocConsHandle(sCons*** out) override { return new_handle(out); }
  HRESULT RemoveConsHandle(sCons** handle) override { return gcFree(handle); }

  HRESULT gcAlloc(void** out, std::size_t size) override {
    return hand_out(out, heap::allocate(size));
  }
  HRESULT gcFree(void* memory) override {
    GC_free(memory);
    return S_OK;
  }
  HRESULT mkComplex(sComplex** out) override { return new_record(out); }
  HRESULT mkCons(sCons** out) override { return new_record(out); }
  HRESULT mkOpCode(sOpCode** out) override { return new_record(out); }
  HRESULT mkDblVec(double** out, std::size_t count) override {
    // With doubles of 8 bytes, a count of 2^61 would multiply to 2^64 and wrap to 0, giving a tiny
    // block for a huge vector. The largest count let through is 2^61 - 1.
    if (count > SIZE_MAX / sizeof(double)) return hand_out(out, nullptr);
    // Doubles hold no pointers, so the vector goes unscanned and no number in it can pass for an
    // address that keeps garbage alive.
    return hand_out(out, heap::allocate_unscanned(count * sizeof(double)));
  }
};

}  // namespace
}  // namespace rekon

REKON_COM_MODULE(com_class<GarbageCollector>(CLSID_GarbageCollector, kCollectorProgID))
