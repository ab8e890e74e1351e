#include "frontend/core_list.h"

#include "platform/values/failure.h"

namespace rekon {

using enum OrdTree::Side;

const PlaceIndex::Entry* PlaceIndex::Place::floor() const {
  if (parent == nullptr) return nullptr;
  return side == kRight ? parent : typed(parent->neighbour(kLeft));
}

PlaceIndex::Place PlaceIndex::locate(const OrdListNode& node) const {
  Place place{typed(tree_.end(kRight)), kRight};
  if (place.parent == nullptr || node_of_(*place.parent).is_before(&node)) return place;
  for (OrdTree::Links* at = tree_.root(); at != nullptr; at = at->child(place.side)) {
    place = {typed(at), node.is_before(&node_of_(*typed(at))) ? kLeft : kRight};
  }
  return place;
}

void PlaceIndex::set(Entry& entry, RequestHandle handle) {
  if (!entry.indexed()) {
    const Place place = locate(node_of_(entry));
    static_cast<OrdTree::Links&>(entry) = OrdTree::Links();
    tree_.link(&entry, place.parent, place.side);
  }
  entry.handle_ = handle;
}

void PlaceIndex::erase(Entry& entry) {
  if (!entry.indexed()) return;
  tree_.unlink(&entry);
  entry.handle_ = Entry::kUnindexed;
}

RequestHandle PlaceIndex::before(const OrdListNode& node, RequestHandle otherwise) const {
  const Entry* above = locate(node).floor();
  return above != nullptr ? above->handle_ : otherwise;
}

RequestHandle PlaceIndex::before(const Entry& entry, RequestHandle otherwise) const {
  if (!entry.indexed()) return before(node_of_(entry), otherwise);
  const Entry* above = typed(entry.neighbour(kLeft));
  return above != nullptr ? above->handle_ : otherwise;
}

RequestHandle PlaceIndex::last(RequestHandle otherwise) const {
  const Entry* last = typed(tree_.end(kRight));
  return last != nullptr ? last->handle_ : otherwise;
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

RequestHandle CoreList::precedingCoreHandle(const Places& places) const {
  return document_.before(places, globals_.last(kFirstRequest));
}

CoreList::GlobalsEntry* CoreList::globalsEntry(const Places& places) const {
  // Mostly there are none, and then the hash is not worth making.
  if (globals_entries_.empty()) return nullptr;
  const auto found = globals_entries_.find(&places);
  return found != globals_entries_.end() ? const_cast<GlobalsEntry*>(&found->second) : nullptr;
}

RequestHandle CoreList::precedingGlobalsAnchor(const Places& places) const {
  const PlaceIndex::Entry* entry = globalsEntry(places);
  return entry != nullptr ? globals_.before(*entry, kFirstRequest)
                          : globals_.before(document_.nodeOf(places), kFirstRequest);
}

void CoreList::setGlobalsAnchor(Places& places, RequestHandle last) {
  globals_.set(globals_entries_.try_emplace(&places, document_.nodeOf(places)).first->second, last);
}

void CoreList::forget(Places& places) {
  document_.erase(places);
  if (GlobalsEntry* entry = globalsEntry(places)) {
    globals_.erase(*entry);
    globals_entries_.erase(&places);
  }
}

}  // namespace rekon
