/*
 * Keeps the sinks of one event interface in order of their cookies, and lets a client hold a sink
 * advised through a Subscription. Advise appends with a rising cookie and Unadvise erases in
 * place, so the order that first_after searches by is kept. A sink that is unadvised while it
 * hears an event leaves its reference with a Delivery.
 */
#include "platform/com/connection_point.h"

#include <algorithm>
#include <new>
#include <utility>

namespace rekon {

HRESULT ConnectionPoint::QueryInterface(const IID& wanted, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = wanted == IUnknown::iid || wanted == IConnectionPoint::iid ? this : nullptr;
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie) try {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = 0;
  void* events = nullptr;
  if (FAILED(sink->QueryInterface(events_, &events))) return CONNECT_E_CANNOTCONNECT;
  auto owned = ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(events));
  // The cookie is counted up only after this has worked. If it throws, the reference is released,
  // the caller's cookie stays 0 and the next sink gets the number.
  connections_.push_back({latest_cookie_ + 1, std::move(owned)});
  *cookie = ++latest_cookie_;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) {
  const auto found = std::ranges::find(connections_, cookie, &Connection::cookie);
  if (found == connections_.end()) return CONNECT_E_NOCONNECTION;
  // Released only once the list is whole again: a dying sink may call back.
  ComPtr<IUnknown> sink = std::move(found->sink);
  connections_.erase(found);
  Delivery* outermost = nullptr;
  // The walk goes from the innermost delivery outwards, so the last match is the outermost. With
  // cookies 7, 4, 7 on the way out, the third delivery keeps the sink.
  for (Delivery* delivery = deliveries_; delivery != nullptr; delivery = delivery->outer_) {
    if (delivery->cookie_ == cookie) outermost = delivery;
  }
  if (outermost != nullptr) outermost->kept_ = std::move(sink);
  return S_OK;
}

// On a match the temporary ComPtr adds the caller's reference, and detach keeps its destructor
// from releasing it.
HRESULT ConnectionPoint::find(const IID& events, IConnectionPoint** out) {
  if (out == nullptr) return E_POINTER;
  *out = events == events_ ? ComPtr<IConnectionPoint>(this).detach() : nullptr;
  return *out != nullptr ? S_OK : CONNECT_E_NOCONNECTION;
}

const ConnectionPoint::Connection* ConnectionPoint::first_after(std::uint32_t cookie) const {
  const auto found = std::ranges::upper_bound(connections_, cookie, {}, &Connection::cookie);
  return found != connections_.end() ? &*found : nullptr;
}

Subscription::Subscription(IUnknown* source, const IID& events, IUnknown* sink) {
  const auto container = query<IConnectionPointContainer>(source);
  if (!container || FAILED(container->FindConnectionPoint(events, point_.put()))) return;
  // A set point_ thus means that cookie_ is valid, which the destructor relies on.
  if (FAILED(point_->Advise(sink, &cookie_))) point_.reset();
}

// The former subscription ends up in `other`, whose destructor unadvises it.
Subscription& Subscription::operator=(Subscription other) noexcept {
  std::swap(point_, other.point_);
  std::swap(cookie_, other.cookie_);
  return *this;
}

Subscription::~Subscription() {
  if (point_) point_->Unadvise(cookie_);
}

}  // namespace rekon
