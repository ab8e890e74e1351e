// Adding, changing, removing and asking for requests, at once or deferred.
#include "engine/core_compute_eng.h"
#include "platform/values/constructors.h"

namespace rekon {

HRESULT CCoreComputeEng::addAfter(RequestHandle h, srkComputeRequest* req,
                                  RequestHandle* newHandle) {
  return Add(RequestList::kAfter, h, req, newHandle);
}

HRESULT CCoreComputeEng::addBefore(RequestHandle h, srkComputeRequest* req,
                                   RequestHandle* newHandle) {
  // The first handle resolves to the last built-in, so going before the first request means going
  // right after that one.
  const bool behind_built_ins = h == kFirstRequest && requests_.anchor() != nullptr;
  return Add(behind_built_ins ? RequestList::kAfter : RequestList::kBefore, h, req, newHandle);
}

HRESULT CCoreComputeEng::Add(RequestList::Side side, RequestHandle h, srkComputeRequest* req,
                             RequestHandle* out) {
  if (out == nullptr) return E_POINTER;
  return Serve([&] {
    RKNode* neighbour = NodeFromHandle(h);
    // The first and last handles find no neighbour only in an empty list, where insertion needs
    // none. Handle 0 is refused here, though remove and update accept it.
    if (neighbour == nullptr && h != kLastRequest && h != kFirstRequest) return E_INVALIDARG;
    RKNode& node = requests_.insert(*this, side, neighbour);
    try {
      node.SetRequest(req);
    } catch (...) {
      DeleteNode(node);  // The client learns of no handle by which to remove it.
      throw;
    }
    *out = node.handle();
    return S_OK;
  });
}

HRESULT CCoreComputeEng::remove(RequestHandle h, RequestHandle* previous) {
  return Serve([&] {
    RKNode* node = NodeFromHandle(h);
    if (node == nullptr) return may_name_nothing(h) ? S_OK : E_INVALIDARG;
    if (previous != nullptr) {
      const RKNode* mirror = node->unit_mirror();  // It goes too.
      // For A, U, N with U the mirror of N, removing N reports A. This is read before the deletion
      // unlinks anything.
      const RKNode* before = (mirror != nullptr ? mirror : node)->previous_node();
      *previous = before != nullptr ? before->handle() : kNoRequest;
    }
    if (must_defer()) {
      stored_.StoreRequest(std::make_unique<RemoveRequest>(node->handle()));
      // The node stays in the list until the queue is replayed; the flag silences it meanwhile.
      node->removed = true;
    } else {
      DeleteNode(*node);
    }
    return S_OK;
  });
}

// The actions are withdrawn while the node still has its place in the order, then the mirror goes,
// then the node. The reference may dangle afterwards unless the caller holds a share.
void CCoreComputeEng::DeleteNode(RKNode& node) {
  node.SetRequest(nullptr);
  if (RKNode* mirror = node.unit_mirror()) DeleteNode(*mirror);
  requests_.erase(node);
}

HRESULT CCoreComputeEng::update(RequestHandle h, srkComputeRequest* req) {
  return Serve([&] {
    RKNode* node = NodeFromHandle(h);
    if (node == nullptr) return may_name_nothing(h) ? S_OK : E_INVALIDARG;
    if (must_defer()) {
      // Stores the node's own handle, so a first or last handle is resolved now and not at replay,
      // when another node may be there.
      stored_.StoreRequest(std::make_unique<UpdateRequest>(node->handle(), req));
      // Queueing a full update drops a waiting removal of the same node, so its events resume. A
      // change of unit leaves the removal queued.
      if (!modifies_unit(req)) node->removed = false;
    } else {
      node->SetRequest(req);
    }
    return S_OK;
  });
}

HRESULT CCoreComputeEng::getValue(RequestHandle h, sAnyval** out) {
  if (out == nullptr) return E_POINTER;
  sAnyval* value = nullptr;  // Here the collector sees it, which it may not at `out`.
  const HRESULT result = Serve([&] {
    const auto node = requests_.find(h);
    if (node == nullptr) return E_INVALIDARG;
    value = node->GetValue();
    if (value != nullptr) return S_OK;
    // Nothing can be computed now, so the client gets the pending text, and the replayed question
    // notifies it once the value is there.
    if (is_computing()) {
      stored_.StoreRequest(std::make_unique<GetValueRequest>(h));
      value = aString::mk(allocator(), kPending);
    } else {
      value = node->ValueWithoutUnits();
      NotifyChanged(h, kStatusComputed);
    }
    return S_OK;
  });
  *out = value;
  return result;
}

// What a sink asks for meanwhile joins the queue, so calls take effect in the order of their
// making.
void CCoreComputeEng::RunStoredRequests() {
  // A call made during a replay returns here, and the loop already running picks up whatever it
  // queued.
  if (is_computing() || replaying_) return;
  const SavedValue replaying(replaying_, true);
  while (!stored_.empty()) {
    Serve([&] {
      const auto request = stored_.take_first();
      // A request whose node has gone by now is dropped. The share keeps the node alive even if
      // the replay deletes it.
      if (const auto node = requests_.find(request->handle())) request->Replay(*this, *node);
      return S_OK;
    });
  }
}

}  // namespace rekon
