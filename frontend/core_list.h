// The engine's request list as the front end keeps track of it.
//
// From its head it holds the global definitions in document order, and then the requests of the
// regions in document order. Not every region has a request, so places are looked up in indexes,
// at a cost that is logarithmic in the size of the document.
#pragma once

#include <map>

#include "interfaces/server.h"
#include "support/handle_table.h"
#include "support/ord_list.h"

namespace rekon {

// A request that the engine has not been given.
inline constexpr RequestHandle kNoCoreHandle = -3;

// One engine handle for each of some linked nodes, in document order.
class PlaceIndex {
 public:
  void set(const OrdListNode* node, RequestHandle handle) { handles_[node] = handle; }
  void erase(const OrdListNode* node) { handles_.erase(node); }

  // Of the nearest node above `node`, or of the last node; `otherwise` when there is none.
  RequestHandle before(const OrdListNode* node, RequestHandle otherwise) const;
  RequestHandle last(RequestHandle otherwise) const;

 private:
  struct DocumentOrder {
    bool operator()(const OrdListNode* a, const OrdListNode* b) const { return a->is_before(b); }
  };

  std::map<const OrdListNode*, RequestHandle, DocumentOrder> handles_;
};

class CoreList {
 public:
  void setCore(IRekonServer* engine) {
    engine_ = engine;
    detached_ = false;
  }
  IRekonServer* engine() const { return engine_; }
  // For an engine that has let go of all its requests: adding, updating and removing them then
  // leave it alone.
  void detach() { detached_ = true; }

  // Adds a request for the region of front handle `owner`, after `place` or, for kFirstRequest, at
  // the head. Throws std::bad_alloc when the engine refuses.
  RequestHandle add(RequestHandle place, srkComputeRequest* request, RequestHandle owner);
  void update(RequestHandle handle, srkComputeRequest* request);
  void remove(RequestHandle handle);

  // The front handle that a request was added for; kNoRequest for any other.
  RequestHandle findByCoreHandle(RequestHandle handle) const;

  // After which request those of `node` belong, in the document and among the globals.
  RequestHandle precedingCoreHandle(const OrdListNode* node) const;
  RequestHandle precedingGlobalsAnchor(const OrdListNode* node) const;

  // Records the last request of `node` in each of the two parts, until `forget`.
  void setLastCoreHandle(const OrdListNode* node, RequestHandle last) { document_.set(node, last); }
  void setGlobalsAnchor(const OrdListNode* node, RequestHandle last) { globals_.set(node, last); }
  void forget(const OrdListNode* node);

 private:
  IRekonServer* engine_ = nullptr;
  bool detached_ = false;
  HandleTable<RequestHandle, RequestHandle> owners_;  // No front handle is kNoRequest.
  PlaceIndex document_;
  PlaceIndex globals_;
};

}  // namespace rekon
