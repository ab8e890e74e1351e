#include "frontend/core_list.h"

#include <iterator>

#include "platform/values/failure.h"

namespace rekon {

RequestHandle PlaceIndex::before(const OrdListNode* node, RequestHandle otherwise) const {
  const auto at = handles_.lower_bound(node);
  return at != handles_.begin() ? std::prev(at)->second : otherwise;
}

RequestHandle PlaceIndex::last(RequestHandle otherwise) const {
  return handles_.empty() ? otherwise : handles_.rbegin()->second;
}

RequestHandle CoreList::add(RequestHandle place, srkComputeRequest* request, RequestHandle owner) {
  RequestHandle handle = kNoCoreHandle;
  if (detached_) return handle;
  const HRESULT result = place == kFirstRequest ? engine_->addBefore(place, request, &handle)
                                                : engine_->addAfter(place, request, &handle);
  if (FAILED(result)) throw_gc_alloc_failure();
  owners_.set(handle, owner);
  return handle;
}

void CoreList::update(RequestHandle handle, srkComputeRequest* request) {
  if (detached_) return;
  if (FAILED(engine_->update(handle, request))) throw_gc_alloc_failure();
}

void CoreList::remove(RequestHandle handle) {
  if (!detached_) engine_->remove(handle, nullptr);
  owners_.take(handle);
}

RequestHandle CoreList::findByCoreHandle(RequestHandle handle) const {
  const RequestHandle* found = owners_.find(handle);
  return found != nullptr ? *found : kNoRequest;
}

RequestHandle CoreList::precedingCoreHandle(const OrdListNode* node) const {
  return document_.before(node, globals_.last(kFirstRequest));
}

RequestHandle CoreList::precedingGlobalsAnchor(const OrdListNode* node) const {
  return globals_.before(node, kFirstRequest);
}

void CoreList::forget(const OrdListNode* node) {
  document_.erase(node);
  globals_.erase(node);
}

}  // namespace rekon
