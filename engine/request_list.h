// The requests of a worksheet in their order, and the handles that name them.
#pragma once

#include <memory>

#include "engine/request_node.h"
#include "support/handle_table.h"

namespace rekon {

// Handle 0 and the ends of an empty list name no node, and yet are no mistake.
inline bool may_name_nothing(RequestHandle handle) {
  return handle == kNoRequest || handle == kLastRequest || handle == kFirstRequest;
}

// No handle is given out twice in a process, so a stale or foreign one never names a node.
class RequestList {
 public:
  enum Side { kBefore, kAfter };

  // Null for a handle that names nothing. Whoever sends events while it works on a node keeps its
  // share, for a sink may remove the node.
  std::shared_ptr<RKNode> find(RequestHandle handle) const;
  // The same without a share, for a caller that sends no events.
  RKNode* node(RequestHandle handle) const;

  bool empty() const { return order_.head == nullptr; }

  // A new node beside `neighbour`, which is null only in an empty list. It never comes between a
  // node and its unit mirror.
  RKNode& insert(CCoreComputeEng& owner, Side side, RKNode* neighbour);
  // A new node for a built-in variable, which becomes the anchor.
  RKNode& insert_built_in(CCoreComputeEng& owner);
  void erase(RKNode& node);
  void clear();

  // The last of the built-in variables, which stand at the head; null when there are none.
  Position* const& anchor() const { return anchor_; }

 private:
  // The owner under `handle`, with the first and last handles resolved; null for none.
  const std::shared_ptr<RKNode>* slot(RequestHandle handle) const;

  OrdList order_;
  HandleTable<RequestHandle, std::shared_ptr<RKNode>> nodes_;
  Position* anchor_ = nullptr;
};

}  // namespace rekon
