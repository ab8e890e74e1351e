/*
 * Walks a snapshot of a connection point's connections. EnumConnections copies the list into a new
 * enumerator at position 0. Next hands out sinks from that copy and moves on through Skip, while
 * Clone copies the snapshot together with the position reached. The position never passes the end
 * of the list, which the subtraction in left_of relies on.
 */
#include <algorithm>
#include <new>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"

namespace rekon {
namespace {

// It works on a copy, so sinks may come and go while it is in use.
class ConnectionEnumerator final : public ComObject<IEnumConnections> {
 public:
  using Connections = std::vector<ConnectionPoint::Connection>;

  static HRESULT make(const Connections& connections, std::size_t at, IEnumConnections** out) try {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    *out = new ConnectionEnumerator(connections, at);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT Next(std::uint32_t count, CONNECTDATA* out, std::uint32_t* fetched) override {
    if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    const std::uint32_t taken = left_of(count);
    for (std::uint32_t k = 0; k < taken; ++k) {
      // This copy of the connection adds a reference, which detach passes to the caller; the
      // snapshot keeps its own.
      auto [cookie, sink] = connections_[at_ + k];
      out[k] = {sink.detach(), cookie};
    }
    if (fetched != nullptr) *fetched = taken;
    // With 3 connections left and a count of 5, 3 are stored, and Skip moves on by 3 and answers
    // S_FALSE.
    return Skip(count);
  }

  HRESULT Skip(std::uint32_t count) override {
    const std::uint32_t passed = left_of(count);
    at_ += passed;
    return passed == count ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }

  HRESULT Clone(IEnumConnections** out) override { return make(connections_, at_, out); }

 private:
  ConnectionEnumerator(const Connections& connections, std::size_t at)
      : connections_(connections), at_(at) {}

  std::uint32_t left_of(std::uint32_t count) const {
    // The minimum is no more than `count`, so the cast loses nothing.
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, connections_.size() - at_));
  }

  const Connections connections_;
  std::size_t at_;
};

}  // namespace

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
  return ConnectionEnumerator::make(connections_, 0, out);
}

}  // namespace rekon
