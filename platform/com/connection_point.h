// Events: how a client hands a component its sink, and how the component reaches its sinks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/com_ptr.h"

namespace rekon {

inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

struct CONNECTDATA {
  IUnknown* sink;  // Carries a reference.
  std::uint32_t cookie;
};

// The connections that a point had when this was made, in the order of advising. Next and Skip
// answer S_FALSE when fewer than `count` were left.
struct IEnumConnections : IUnknown {
  static constexpr IID iid{0x72c4e90b5d18a36f, 0x9e03b6d1c8475a2e};

  // `fetched` may be null when `count` is 1.
  virtual HRESULT Next(std::uint32_t count, CONNECTDATA* out, std::uint32_t* fetched) = 0;
  virtual HRESULT Skip(std::uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** out) = 0;
};

struct IConnectionPoint : IUnknown {
  static constexpr IID iid{0xa40e6d13c57b4f88, 0x8b2c9e01f7d3a645};

  // The point holds a reference to the sink until Unadvise. A cookie is never 0.
  virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid{0x3e95b7c2601a4d7f, 0xc6d48a5f19e0b273};

  virtual HRESULT FindConnectionPoint(const IID& events, IConnectionPoint** out) = 0;
};

// The sinks of one event interface. It is a part of its owner, whose reference count it shares.
class ConnectionPoint final : public IConnectionPoint {
 public:
  struct Connection {
    std::uint32_t cookie;
    ComPtr<IUnknown> sink;  // Already the event interface.
  };

  ConnectionPoint(IUnknown* owner, const IID& events) : owner_(owner), events_(events) {}

  HRESULT QueryInterface(const IID& wanted, void** out) override;
  std::uint32_t AddRef() override { return owner_->AddRef(); }
  std::uint32_t Release() override { return owner_->Release(); }
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;
  HRESULT EnumConnections(IEnumConnections** out) override;

  HRESULT find(const IID& events, IConnectionPoint** out);

  // Cookies rise in the order of advising.
  std::uint32_t latest_cookie() const { return latest_cookie_; }
  const Connection* first_after(std::uint32_t cookie) const;
  // The connection, when there is just one.
  const Connection* only() const {
    return connections_.size() == 1 ? &connections_.front() : nullptr;
  }
  // The connection advised last, while it lasts.
  const Connection* latest() const {
    const bool there = !connections_.empty() && connections_.back().cookie == latest_cookie_;
    return there ? &connections_.back() : nullptr;
  }

  // For as long as it lasts, the sink of `connection` is hearing an event: should it be unadvised
  // meanwhile, it lives until the outermost such event returns. So the sink needs no reference of
  // its own for each event.
  class Delivery {
   public:
    Delivery(ConnectionPoint& point, const Connection& connection)
        : point_(point), cookie_(connection.cookie), outer_(point.deliveries_) {
      point.deliveries_ = this;
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
    ~Delivery() { point_.deliveries_ = outer_; }  // Then `kept_` lets go, of a whole list.

   private:
    friend class ConnectionPoint;

    ConnectionPoint& point_;
    std::uint32_t cookie_;
    Delivery* outer_;
    ComPtr<IUnknown> kept_;  // The connection's reference, once it has been unadvised.
  };

 private:
  IUnknown* owner_;
  IID events_;
  std::uint32_t latest_cookie_ = 0;
  std::vector<Connection> connections_;
  Delivery* deliveries_ = nullptr;  // The innermost; each leads to the one it is nested in.
};

// In the interface list of a ComObject: a container with one connection point, for `Sink`.
template <class Sink>
class EventSource : public IConnectionPointContainer {
 public:
  HRESULT FindConnectionPoint(const IID& events, IConnectionPoint** out) override {
    return point_.find(events, out);
  }

  // Calls `send(Sink*)` for each sink in turn, until it answers S_FALSE, which is then the result.
  // Sinks may come and go meanwhile: one that has gone hears no more, and a new one waits for the
  // next event.
  template <class Send>
  HRESULT broadcast(Send send) {
    // Mostly there is one sink, and none that is advised meanwhile would hear this event.
    if (const auto* only = point_.only()) {
      const ConnectionPoint::Delivery delivery(point_, *only);
      return send(static_cast<Sink*>(only->sink.get())) == S_FALSE ? S_FALSE : S_OK;
    }
    return broadcast_in_turn(send);
  }

  // Calls `send(Sink*)` for the sink that was advised last, unless it has been unadvised.
  template <class Send>
  void send_to_latest(Send send) {
    if (const auto* latest = point_.latest()) {
      const ConnectionPoint::Delivery delivery(point_, *latest);
      send(static_cast<Sink*>(latest->sink.get()));
    }
  }

 private:
  template <class Send>
  [[gnu::noinline]] HRESULT broadcast_in_turn(Send& send) {
    const std::uint32_t last = point_.latest_cookie();
    for (std::uint32_t cookie = 0; cookie < last;) {
      const auto* next = point_.first_after(cookie);
      if (next == nullptr || next->cookie > last) break;
      cookie = next->cookie;
      const ConnectionPoint::Delivery delivery(point_, *next);
      if (send(static_cast<Sink*>(next->sink.get())) == S_FALSE) return S_FALSE;
    }
    return S_OK;
  }

  ConnectionPoint point_{this, Sink::iid};
};

// Keeps a sink advised for as long as it lives.
class Subscription {
 public:
  Subscription() = default;
  template <class Sink>
  Subscription(IUnknown* source, Sink* sink) : Subscription(source, Sink::iid, sink) {}
  Subscription(IUnknown* source, const IID& events, IUnknown* sink);
  Subscription(Subscription&&) = default;
  Subscription& operator=(Subscription other) noexcept;
  ~Subscription();

  // Whether the source took the sink.
  explicit operator bool() const { return static_cast<bool>(point_); }

 private:
  ComPtr<IConnectionPoint> point_;
  std::uint32_t cookie_ = 0;
};

}  // namespace rekon
