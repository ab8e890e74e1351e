// The engine's request list as the front end keeps track of it.
//
// From its head it holds the global definitions in document order, and then the requests of the
// regions in document order. Not every region has a request, so places are looked up in indexes,
// at a cost that is logarithmic in the size of the document.
#pragma once

#include <limits>
#include <unordered_map>

#include "interfaces/server.h"
#include "support/handle_table.h"
#include "support/ord_list.h"
#include "support/ord_tree.h"

namespace rekon {

// A request that the engine has not been given.
inline constexpr RequestHandle kNoCoreHandle = -3;

// One engine handle for each of some linked nodes, in document order.
//
// Each node brings its own entry, so that the index takes no memory of its own, and erases it
// before it goes. Finding the place of a node takes logarithmic time, and constant time at the end
// of the document, where a sheet is mostly built; taking an entry out takes constant time.
class PlaceIndex {
 public:
  // An entry knows nothing of its node, which the index finds from it: an entry mostly lies in its
  // node, and a reference to it there would take a word of every node.
  class Entry : OrdTree::Links {
   public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    friend class PlaceIndex;

    // No handle is this, which marks an entry that is not in the index.
    static constexpr RequestHandle kUnindexed = std::numeric_limits<RequestHandle>::min();

    bool indexed() const { return handle_ != kUnindexed; }

    RequestHandle handle_ = kUnindexed;
  };

  // The node of an entry.
  using NodeOf = const OrdListNode& (*)(const Entry& entry);

  explicit PlaceIndex(NodeOf node_of) : node_of_(node_of) {}

  const OrdListNode& nodeOf(const Entry& entry) const { return node_of_(entry); }

  void set(Entry& entry, RequestHandle handle);
  // Does nothing to an entry that is not in the index.
  void erase(Entry& entry);

  // Of the nearest entry above `node`, or above that of `entry`'s node, or of the last entry;
  // `otherwise` when there is none.
  RequestHandle before(const OrdListNode& node, RequestHandle otherwise) const;
  RequestHandle before(const Entry& entry, RequestHandle otherwise) const;
  RequestHandle last(RequestHandle otherwise) const;

 private:
  // The free branch where an entry for `node` belongs, which is not in the index.
  struct Place {
    Entry* parent;
    OrdTree::Side side;

    // The entry just above that branch, or null.
    const Entry* floor() const;
  };

  static Entry* typed(OrdTree::Links* links) { return static_cast<Entry*>(links); }
  Place locate(const OrdListNode& node) const;

  NodeOf node_of_;
  OrdTree tree_;
};

class CoreList {
 public:
  // A node's entry among the requests of the regions. The nodes derive from it, and `node_of`
  // finds a node from it. Few regions are global definitions, and only they have an entry
  // among the globals too, which the list keeps apart for them from when the engine gets their
  // requests until `forget`.
  struct Places : PlaceIndex::Entry {};

  explicit CoreList(PlaceIndex::NodeOf node_of) : document_(node_of) {}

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

  // The front handle that a request was added for; kNoRequest for any other. Every event of the
  // engine asks this.
  RequestHandle findByCoreHandle(RequestHandle handle) const {
    const RequestHandle* found = owners_.find(handle);
    return found != nullptr ? *found : kNoRequest;
  }

  // After which request those of the node of `places` belong, in the document and among the
  // globals.
  RequestHandle precedingCoreHandle(const Places& places) const;
  RequestHandle precedingGlobalsAnchor(const Places& places) const;

  // Records the last request of the node in each of the two parts, until `forget`.
  void setLastCoreHandle(Places& places, RequestHandle last) { document_.set(places, last); }
  void setGlobalsAnchor(Places& places, RequestHandle last);
  // Takes the node's entries out of the indexes. It does nothing to a node that has none there.
  void forget(Places& places);

 private:
  struct GlobalsEntry : PlaceIndex::Entry {
    explicit GlobalsEntry(const OrdListNode& of) : node(of) {}

    const OrdListNode& node;
  };

  // The entry of `places` among the globals, or null.
  GlobalsEntry* globalsEntry(const Places& places) const;

  IRekonServer* engine_ = nullptr;
  bool detached_ = false;
  HandleTable<RequestHandle, RequestHandle> owners_;  // No front handle is kNoRequest.
  PlaceIndex document_;
  PlaceIndex globals_{[](const PlaceIndex::Entry& entry) -> const OrdListNode& {
    return static_cast<const GlobalsEntry&>(entry).node;
  }};
  // The nodes are many and their entries among the globals few, so these are kept by node rather
  // than a pointer to one in each node. A map's entries stay where they are made.
  std::unordered_map<const Places*, GlobalsEntry> globals_entries_;
};

}  // namespace rekon
