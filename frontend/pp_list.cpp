#include "frontend/pp_list.h"

#include <gc/gc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/collector/heap.h"

#include "platform/values/forms.h"
#include "platform/values/shared.h"

namespace rekon {

RequestSlots::~RequestSlots() { GC_free(slots_); }

std::uint32_t RequestSlots::take() {
  if (!free_.empty()) {
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (used_ == capacity_) grow();
  return used_++;
}

void RequestSlots::giveBack(std::uint32_t slot) noexcept {
  slots_[slot] = nullptr;
  try {
    free_.push_back(slot);
  } catch (const std::bad_alloc&) {
    // The slot is then never taken again, which costs only its room.
  }
}

void RequestSlots::grow() {
  if (capacity_ > UINT32_MAX / 2) throw std::bad_alloc();
  const std::uint32_t capacity = capacity_ == 0 ? 64 : 2 * capacity_;
  auto** slots =
      static_cast<srkComputeRequest**>(heap::allocate_root(capacity * sizeof(srkComputeRequest*)));
  if (slots == nullptr) throw std::bad_alloc();
  std::copy_n(slots_, used_, slots);
  GC_free(std::exchange(slots_, slots));
  capacity_ = capacity;
}

void PPList::NodeDeleter::operator()(PPNode* node) const noexcept {
  PPList& list = node->owner();
  node->~PPNode();
  list.node_room_.giveBack(node);
}

srkComputeRequest* PPList::unitModification(const PPNode& node) const {
  const auto found = unit_modifications_.find(&node);
  return found != unit_modifications_.end() ? found->second.get() : nullptr;
}

void PPList::setUnitModification(const PPNode& node, srkComputeRequest* modification) {
  if (modification == nullptr) return forgetUnitModification(node);
  try {
    unit_modifications_[&node] = modification;
  } catch (const std::bad_alloc&) {
    // A node that had none is left without one, rather than with an empty entry that nobody erases.
    if (!unitModification(node)) forgetUnitModification(node);
    throw;
  }
}

void PPList::attach(IRekonServer* engine, IovAllocator* alloc) {
  core_.setCore(engine);
  alloc_ = alloc;
}

PPNode* PPList::findByHandle(RequestHandle h) const {
  if (h == kFirstRequest) return static_cast<PPNode*>(head);
  if (h == kLastRequest) return static_cast<PPNode*>(tail);
  const auto* found = nodes_.find(h);
  return found != nullptr ? found->get() : nullptr;
}

RequestHandle PPList::nextFreeHandle() {
  while (nodes_.contains(next_handle_)) ++next_handle_;
  return next_handle_;
}

template <class Change>
HRESULT PPList::edit(Change change) {
  HRESULT result = S_OK;
  // An edit made from one of the events below holds its own.
  std::vector<HeldRun> events = std::exchange(spare_events_, {});
  held_events_ = &events;
  try {
    change();
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  held_events_ = nullptr;
  if (SUCCEEDED(result)) {
    for (const HeldRun& run : events) {
      const RequestHandle step = run.length > 0 ? 1 : -1;
      RequestHandle h = run.first;
      for (std::int32_t left = run.length; left != 0; left -= static_cast<std::int32_t>(step)) {
        notifyChanged(h, run.status);
        h += step;
      }
    }
  } else if (!std::exchange(torn_, true)) {
    announceAll();
  }
  if (events.capacity() > spare_events_.capacity()) {
    events.clear();
    spare_events_ = std::move(events);
  }
  return result;
}

// By handle, which takes no memory and stays valid whatever a sink does.
void PPList::announceAll() {
  for (RequestHandle h = kFirstHandle, last = next_handle_; h <= last; ++h) {
    notifyChanged(h, kStatusStale);
  }
}

bool PPList::mend() {
  if (!torn_) return true;
  edit([&] {
    PPNode* const first = findByHandle(kFirstRequest);
    for (PPNode* node = first; node != nullptr; node = node->next()) node->uninstall();
    for (PPNode* node = first; node != nullptr; node = node->next()) {
      node->reprocess();
      node->install();
      notifyChanged(node->handle(), kStatusStale);
    }
    torn_ = false;
  });
  return !torn_;
}

HRESULT PPList::add(PPNode::Side side, RequestHandle h, srkComputeRequest* request,
                    RequestHandle* added) {
  PPNode* neighbour = findByHandle(h);
  if (neighbour == nullptr && head != nullptr) return E_INVALIDARG;
  return edit([&] {
    const RequestHandle handle = nextFreeHandle();
    void* room = node_room_.take();
    PPNode* node;
    try {
      node = new (room) PPNode(*this, handle, side, neighbour);
    } catch (...) {
      node_room_.giveBack(room);
      throw;
    }
    nodes_.set(handle, std::unique_ptr<PPNode, NodeDeleter>(node));
    try {
      updateNode(*findByHandle(handle), request);
    } catch (const std::bad_alloc&) {
      nodes_.take(handle);
      throw;
    }
    if (added != nullptr) *added = handle;
  });
}

HRESULT PPList::remove(RequestHandle h, RequestHandle* previous) {
  PPNode* node = findByHandle(h);
  if (node == nullptr) return S_OK;
  PPNode* above = node->previous();
  PPNode* below = node->next();
  const Reach reach = node->state()->reach();
  if (previous != nullptr) *previous = above != nullptr ? above->handle() : kFirstRequest;
  return edit([&] {
    nodes_.take(node->handle());
    reprocessNeighbours(above, below, reach);
  });
}

HRESULT PPList::update(RequestHandle h, srkComputeRequest* request) {
  PPNode* node = findByHandle(h);
  return node != nullptr ? edit([&] { updateNode(*node, request); }) : S_OK;
}

void PPList::clear() {
  while (tail != nullptr) remove(kLastRequest, nullptr);
}

void PPList::updateNode(PPNode& node, srkComputeRequest* request) {
  if (request == nullptr) request = rkComputeRequest::mk(alloc_, _Placeholder);
  reprocessNeighbours(node.previous(), node.next(), node.update(request));
}

void PPList::reprocessNeighbours(PPNode* above, PPNode* below, Reach reach) {
  if (reach != Reach::kNone) reprocessFollowing(below, reach);
  if (reach == Reach::kBothWays) reprocessPreceding(above);
}

// A state depends only on the regions above it, so one pass downwards settles the document. It ends
// at a region that opens or closes a block just as it did before.
void PPList::reprocessFollowing(PPNode* first, Reach reach) {
  std::vector<PPNode*> reached;
  for (PPNode* node = first; node != nullptr; node = node->next()) {
    const bool may_close =
        node->stateKind() == StateKind::kFind || node->stateKind() == StateKind::kError;
    if (reach == Reach::kBlockClose && !may_close) continue;
    reached.push_back(node);
    const bool moves_a_boundary = node->reprocess() >= Reach::kForward;
    notifyChanged(node->handle(), kStatusStale);
    if (moves_a_boundary) {
      reach = Reach::kForward;
    } else if (node->opensOrClosesBlock()) {
      break;
    }
  }
  // Readers go before what they read, or each definition would invalidate all the rest again.
  for (; !reached.empty(); reached.pop_back()) reached.back()->install();
}

void PPList::reprocessPreceding(PPNode* first) {
  for (PPNode* node = first; node != nullptr; node = node->previous()) {
    node->reprocess();
    node->install();
    notifyChanged(node->handle(), kStatusStale);
    if (node->opensOrClosesBlock()) break;
  }
}

HRESULT PPList::getValue(RequestHandle h, sAnyval** out) {
  const bool whole = mend();
  const PPNode* node = findByHandle(h);
  if (node == nullptr) return S_OK;
  if (out == nullptr) return E_POINTER;
  // That is `h` itself, unless it names an end, and reading it from the node costs a cache miss.
  const RequestHandle handle = h == kFirstRequest || h == kLastRequest ? node->handle() : h;
  const auto state = node->state();
  try {
    *out = whole ? state->getValue() : sError_OutOfMemory;
  } catch (const std::bad_alloc&) {
    *out = sError_OutOfMemory;
  }
  // If a sink has changed the region meanwhile, this was the value of its earlier request.
  node = findByHandle(handle);
  if (node != nullptr && node->state().get() != state.get()) notifyChanged(handle, kStatusStale);
  return S_OK;
}

HRESULT PPList::getVariableValueAt(RequestHandle h, const char* name, sAnyval** out) {
  if (!mend()) return E_OUTOFMEMORY;
  const PPNode* node = findByHandle(h);
  if (node == nullptr) return S_FALSE;
  if (out == nullptr) return E_POINTER;
  const auto state = node->state();
  return state->getVariableValueAt(name, out);
}

template <class Send>
void PPList::tell(RequestHandle h, Send send) {
  if (nodes_.contains(h)) events_.send_to_latest(send);
}

// Each path is short, and the rare ones are calls of their own, so that the common ones take little
// setting up.
void PPList::notifyChanged(RequestHandle h, int status) {
  if (held_events_ == nullptr) return tellChanged(h, status);
  if (!held_events_->empty() && held_events_->back().status == status &&
      held_events_->back().extend(h)) {
    return;
  }
  if (held_events_->size() == held_events_->capacity()) return holdGrowing(h, status);
  held_events_->push_back({h, status, 1});
}

// Handles are compared as unsigned numbers, whose differences never overflow.
bool PPList::HeldRun::extend(RequestHandle h) {
  const auto ahead = static_cast<std::uint64_t>(h) - static_cast<std::uint64_t>(first);
  if (length > 0) {
    if (length == INT32_MAX) return false;
    if (ahead == static_cast<std::uint64_t>(length)) {
      ++length;
      return true;
    }
    // A single event starts a run downwards as well as one upwards.
    if (length == 1 && ahead == ~std::uint64_t{0}) {
      length = -2;
      return true;
    }
    return false;
  }
  if (length == INT32_MIN || ahead != static_cast<std::uint64_t>(length)) return false;
  --length;
  return true;
}

void PPList::tellChanged(RequestHandle h, int status) {
  tell(h, [&](IRekonClient* sink) { sink->NotifyChanged(h, status); });
}

void PPList::holdGrowing(RequestHandle h, int status) { held_events_->push_back({h, status, 1}); }

void PPList::relayNotifyChanged(RequestHandle core_handle, int status) {
  notifyChanged(core_.findByCoreHandle(core_handle), status);
}

void PPList::relayNotifyError(RequestHandle core_handle, sCons* location, sCons* error) {
  const RequestHandle h = core_.findByCoreHandle(core_handle);
  tell(h, [&](IRekonClient* sink) { sink->NotifyError(h, location, error); });
}

void PPList::relayContinuingAction(RequestHandle core_handle, int may_interrupt) {
  // Most come for no request, and so for no region: no request has that handle.
  if (core_handle == kNoRequest) return;
  const RequestHandle h = core_.findByCoreHandle(core_handle);
  tell(h, [&](IRekonClient* sink) { sink->ContinuingAction(h, may_interrupt); });
}

}  // namespace rekon
