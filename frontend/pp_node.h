// One region of the document.
#pragma once

#include <cstdint>

#include "frontend/node_state.h"
#include "support/ord_list.h"

namespace rekon {

class PPList;

// Its place among the engine's requests is a base, which the request list finds it from.
class PPNode final : public CoreList::Places, public OrdListNode {
 public:
  // A new region, linked after or before `neighbour`; that is null only in an empty list. It has
  // no state until `update` gives it its first request, which must come before anything else is
  // asked of it. Until then it stands for an empty region. The engine hears of it with its first
  // request, at the first `install`.
  enum class Side { kAfter, kBefore };
  PPNode(PPList& list, RequestHandle handle, Side side, PPNode* neighbour);
  // Takes its requests out of the engine.
  ~PPNode();

  // Takes a new request or a unit modification from the host, and passes it on to the engine. It
  // answers which neighbours the caller must now re-process.
  Reach update(srkComputeRequest* request);
  // Makes the state anew, and answers likewise. The engine hears of it at the next `install`.
  Reach reprocess();
  void install();
  void uninstall() {
    if (installed_) installed_->removeFromCore();
  }

  // Whoever may cause events holds a reference to the state, since a sink can replace it.
  const PPNodeStateRef& state() const { return state_; }
  StateKind stateKind() const { return state_->kind(); }

  // Whether a Given above is still open here.
  bool inSolveBlock() const { return previous() != nullptr && previous()->leaves_block_open_; }
  bool opensOrClosesBlock() const;

  RequestHandle handle() const { return handle_; }
  PPNode* previous() const { return static_cast<PPNode*>(prev); }
  PPNode* next() const { return static_cast<PPNode*>(OrdListNode::next); }
  IovAllocator* allocator() const;
  CoreList& core() const;
  // Where its requests stand in the engine's list.
  CoreList::Places& corePlaces() { return *this; }
  const CoreList::Places& corePlaces() const { return *this; }
  // The node whose places those are.
  static const OrdListNode& ofPlaces(const PlaceIndex::Entry& places) {
    return static_cast<const PPNode&>(static_cast<const CoreList::Places&>(places));
  }
  PPList& owner() const;

 private:
  // The request that it was last given, or the smaller one that means the same.
  srkComputeRequest*& request() const;
  void noteBlock();
  // Gives a new region the state of an empty one.
  void beEmpty();

  // Asking for a value reads these two and the links, which come just before them.
  PPNodeStateRef state_;
  bool leaves_block_open_ = false;
  // Whether the list keeps a unit modification for it, which outlasts the engine requests that it
  // is on.
  bool has_unit_modification_ = false;
  const std::uint32_t request_slot_;  // Where the list keeps its request.
  const RequestHandle handle_;
  PPNodeStateRef installed_;  // The state whose requests the engine has.
};

}  // namespace rekon
