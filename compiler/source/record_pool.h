// Records that a compilation has done with, kept for the next one to fill anew, so that they need
// neither be handed back to the collector nor be asked of it again.
#pragma once

#include <cstddef>

#include "interfaces/collector.h"

namespace rekon {

// Whether `record`, which was asked for with `size` bytes and is referred to by nothing any more,
// has been taken in. It is then kept in static memory, where the collector sees it, and serves a
// later request for as many bytes, rounded as the collector rounds them.
bool KeepForReuse(void* record, std::size_t size);

// Hands out the kept records, and asks `inner` for everything else. It lives no longer than the
// compilation that it serves, and counts no references.
class RecyclingAllocator final : public IovAllocator {
 public:
  explicit RecyclingAllocator(IovAllocator* inner) : inner_(inner) {}

  HRESULT QueryInterface(const IID& wanted, void** out) override {
    return inner_->QueryInterface(wanted, out);
  }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }

  HRESULT gcAlloc(void** out, std::size_t size) override;
  HRESULT gcFree(void* memory) override { return inner_->gcFree(memory); }
  HRESULT mkComplex(sComplex** out) override { return inner_->mkComplex(out); }
  HRESULT mkCons(sCons** out) override;
  HRESULT mkOpCode(sOpCode** out) override { return inner_->mkOpCode(out); }
  HRESULT mkDblVec(double** out, std::size_t count) override {
    return inner_->mkDblVec(out, count);
  }

 private:
  IovAllocator* inner_;
};

}  // namespace rekon
