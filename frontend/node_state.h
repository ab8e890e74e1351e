// What the front end has made of one version of a region, and the engine requests that stand for
// it. A state never changes its meaning: every re-processing makes a new one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "frontend/core_list.h"
#include "frontend/state_kind.h"
#include "platform/collector/handles.h"
#include "platform/com/com_ptr.h"

namespace rekon {

class PPNode;

// The neighbours that are re-processed when a state comes or goes. Each includes the ones before.
enum class Reach {
  kNone,
  kBlockClose,  // The region that closes the block.
  kForward,     // Every region below, to where the next block opens or closes.
  kBothWays,    // And likewise every region above.
};

class PPNodeState {
 public:
  virtual ~PPNodeState() = default;
  PPNodeState(const PPNodeState&) = delete;
  PPNodeState& operator=(const PPNodeState&) = delete;

  // A state is shared by its node and by whoever may cause events, and goes with its last
  // reference. The count lies in the state, which is then one object with no control block.
  std::uint32_t AddRef() { return ++references_; }
  std::uint32_t Release() {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Every edit makes states and drops others, and most are of one size, so the room of a dropped
  // one of that size serves the next.
  static void* operator new(std::size_t size);
  static void operator delete(void* room, std::size_t size) noexcept;

  StateKind kind() const { return kind_; }
  Reach reach() const;

  // Puts the requests into the engine, at the node's place.
  virtual void addToCore() {}
  void removeFromCore();

  // Whether the engine requests of `old` can serve this state.
  bool canTakeOver(const PPNodeState& old) const;
  // Adopts them, and updates them in place.
  void takeOver(PPNodeState& old);

  void unitModify(srkComputeRequest* modification);

  // These two run computations, whose events may replace this state or remove its node. Their
  // caller keeps the state alive, and they do not touch the node once the engine has been asked.
  virtual sAnyval* getValue();
  virtual HRESULT getVariableValueAt(const char* name, sAnyval** out);

 protected:
  struct CoreRequest {
    Handle<srkComputeRequest> request;  // Until the engine has it.
    RequestHandle handle = kNoCoreHandle;
  };

  // Every state with requests has its main one first.
  static constexpr std::size_t kMain = 0;

  // The `count` requests lie in `slots`, which the derived state owns; a state of a kind without
  // requests has none. `defines` tells of a state that defines a name.
  PPNodeState(StateKind kind, PPNode& node, CoreRequest* slots = nullptr, std::size_t count = 0,
              bool defines = false)
      : node_(node),
        kind_(kind),
        count_(static_cast<std::uint8_t>(count)),
        requests_at_(slots != nullptr
                         ? static_cast<std::uint8_t>(reinterpret_cast<std::byte*>(slots) -
                                                     reinterpret_cast<std::byte*>(this))
                         : 0),
        defines_(defines) {}

  // Adds request `index` after `place`, and answers its engine handle.
  RequestHandle add(std::size_t index, RequestHandle place);
  // What the engine answers at request `index`; null while it does not have that request.
  sAnyval* valueOf(std::size_t index) const;
  HRESULT variableAt(std::size_t index, const char* name, sAnyval** out) const;

  // The node's list of engine requests. A state with requests in the engine asks for it, and has
  // its node then: the node takes them out before it goes.
  CoreList& core() const;

  PPNode& node_;

 private:
  bool inCore(std::size_t index) const;
  // The requests lie at a distance from the state that fits in a byte, which costs no room beside
  // the other small fields, where a pointer to them would take a word of every state.
  std::span<CoreRequest> requests() {
    if (count_ == 0) return {};
    auto* first = reinterpret_cast<std::byte*>(this) + requests_at_;
    return {std::launder(reinterpret_cast<CoreRequest*>(first)), count_};
  }
  std::span<const CoreRequest> requests() const {
    return const_cast<PPNodeState*>(this)->requests();
  }

  // The small fields come last and fill one word, so that the requests of a derived state follow
  // at once.
  std::uint32_t references_ = 0;
  const StateKind kind_;
  const std::uint8_t count_;
  const std::uint8_t requests_at_;

 protected:
  // Kept here for the one kind that has it, where it takes no room of its own.
  const bool defines_;
};

// A state of a kind with `N` engine requests, which lie in the state itself: a region whose value
// is asked reaches them with no other object, and each kind takes room for its own requests only.
template <std::size_t N>
class PPNodeStateWith : public PPNodeState {
 protected:
  PPNodeStateWith(StateKind kind, PPNode& node, const std::array<srkComputeRequest*, N>& requests,
                  bool defines = false)
      : PPNodeState(kind, node, slots_, N, defines) {
    for (std::size_t index = 0; index < N; ++index) slots_[index].request = requests[index];
  }

 private:
  // A plain array, whose address the base may take before it is made.
  CoreRequest slots_[N];
};

using PPNodeStateRef = ComPtr<PPNodeState>;

}  // namespace rekon
