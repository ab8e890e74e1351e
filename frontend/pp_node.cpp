/*
 * Turns a region's requests into a node state and brings the engine in line with it. `reprocess`
 * replaces `state_` and `install` then replaces `installed_`, so between the two the engine may
 * still have the former state's requests. Whether a solve block is open passes from node to node
 * through `leaves_block_open_`, so a region must be processed after the one above it.
 */
#include "frontend/pp_node.h"

#include <algorithm>
#include <utility>

#include "frontend/node_states.h"
#include "frontend/pp_list.h"
#include "frontend/preprocess.h"
#include "platform/values/forms.h"
#include "platform/values/names.h"

namespace rekon {

// A document keeps one for every region.
static_assert(sizeof(PPNode) <= 96, "a node takes no more than 12 words");

PPNode::PPNode(PPList& list, RequestHandle handle, Side side, PPNode* neighbour)
    : OrdListNode(&list), request_slot_(list.requestSlots().take()), handle_(handle) {
  side == Side::kAfter ? insert_after(neighbour) : insert_before(neighbour);
}

void PPNode::beEmpty() {
  request() = rkComputeRequest::mk(allocator(), _Placeholder);
  state_ = PPNodeStateRef(new PPNS_Standard(*this, request()));
  installed_ = state_;
  noteBlock();
}

PPNode::~PPNode() {
  uninstall();
  if (has_unit_modification_) owner().forgetUnitModification(*this);
  owner().requestSlots().giveBack(request_slot_);
}

Reach PPNode::update(srkComputeRequest* request) {
  if (request->_compute_request_type != _unit_modify || request->_unit_value == nullptr) {
    this->request() = request;
    const Reach reach = reprocess();
    install();
    return reach;
  }
  // This may be the first thing a new region is given, and `unitModify` needs a state to act on.
  if (!state_) beEmpty();
  const bool takes_unit_away = is_named(request->_unit_value, placeholder_STRING);
  owner().setUnitModification(*this, takes_unit_away ? nullptr : request);
  has_unit_modification_ = !takes_unit_away;
  state_->unitModify(request);
  return Reach::kNone;
}

Reach PPNode::reprocess() {
  // The slots move when they grow, so the node's own is looked up again after the walk.
  srkComputeRequest* kept = request();
  // If memory runs out in `preprocessNode`, the exchange has not happened yet and the node keeps
  // its former state.
  const auto old = std::exchange(state_, preprocessNode(*this, kept, kept));
  request() = kept;
  noteBlock();
  // The engine cannot announce a value that it never sees.
  if (stateKind() == StateKind::kError) owner().notifyChanged(handle_, kStatusStale);

  // A new region was empty until now.
  const StateKind old_kind = old ? old->kind() : StateKind::kStandard;
  if (stateKind() == old_kind) {
    return stateKind() == StateKind::kConstraint ? state_->reach() : Reach::kNone;
  }
  owner().nextFreeHandle();  // The handle of a region that has changed its kind is never reused.
  // The old reach counts too: when a Given turns Standard, the regions below were made with its
  // block open.
  return std::max(old ? old->reach() : Reach::kNone, state_->reach());
}

void PPNode::install() {
  const auto old = std::exchange(installed_, state_);
  if (old.get() == state_.get()) return;
  if (old && state_->canTakeOver(*old)) return state_->takeOver(*old);
  if (old) old->removeFromCore();
  state_->addToCore();
  // Requests just added do not carry the unit modification yet, so the one that the list keeps is
  // applied again.
  if (has_unit_modification_) state_->unitModify(owner().unitModification(*this));
}

bool PPNode::opensOrClosesBlock() const {
  return stateKind() == StateKind::kGiven || stateKind() == StateKind::kFind;
}

// Given, relation, Find and Standard, in that order, leave true, true, false and false: a region
// that neither opens nor closes a block hands on what it finds.
void PPNode::noteBlock() {
  leaves_block_open_ = opensOrClosesBlock() ? stateKind() == StateKind::kGiven : inSolveBlock();
}

PPList& PPNode::owner() const { return *static_cast<PPList*>(list); }
srkComputeRequest*& PPNode::request() const { return owner().requestSlots()[request_slot_]; }
IovAllocator* PPNode::allocator() const { return owner().allocator(); }
CoreList& PPNode::core() const { return owner().core(); }

}  // namespace rekon
