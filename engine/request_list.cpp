/*
 * Keeps every node twice, linked in worksheet order and stored under its handle, where the table
 * holds the list's share of it. Lookups go through one function that first turns the first and
 * last handles into real ones.
 */
#include "engine/request_list.h"

namespace rekon {
namespace {

RequestHandle latest_handle = kNoRequest;

}  // namespace

std::shared_ptr<RKNode> RequestList::find(RequestHandle handle) const {
  const std::shared_ptr<RKNode>* found = slot(handle);
  return found != nullptr ? *found : nullptr;
}

RKNode* RequestList::node(RequestHandle handle) const {
  const std::shared_ptr<RKNode>* found = slot(handle);
  return found != nullptr ? found->get() : nullptr;
}

const std::shared_ptr<RKNode>* RequestList::slot(RequestHandle handle) const {
  if (empty()) return nullptr;
  if (handle == kLastRequest) {
    handle = static_cast<RKNode*>(order_.tail)->handle();
  } else if (handle == kFirstRequest) {
    // With built-in variables present, the first handle means the last of them rather than the
    // head of the list.
    handle =
        (anchor_ != nullptr ? static_cast<RKNode*>(anchor_) : static_cast<RKNode*>(order_.head))
            ->handle();
  }
  return nodes_.find(handle);
}

RKNode& RequestList::insert(CCoreComputeEng& owner, Side side, RKNode* neighbour) {
  if (neighbour != nullptr) {
    // With a mirror U just above its node N, an insertion before N goes before U, and one after U
    // goes after N.
    RKNode* partner = side == kBefore ? neighbour->unit_mirror() : neighbour->mirrored();
    if (partner != nullptr) neighbour = partner;
  }
  const auto node = std::make_shared<RKNode>(owner, &order_, ++latest_handle);
  nodes_.set(node->handle(), node);
  side == kBefore ? node->insert_before(neighbour) : node->insert_after(neighbour);
  return *node;
}

RKNode& RequestList::insert_built_in(CCoreComputeEng& owner) {
  RKNode& node = insert(owner, anchor_ != nullptr ? kAfter : kBefore, find(kFirstRequest).get());
  anchor_ = &node;
  return node;
}

void RequestList::erase(RKNode& node) {
  // The anchor steps back while the node is still linked. The table's share goes last, since that
  // may destroy the node.
  if (anchor_ == &node) anchor_ = node.Previous();
  node.unlink();
  nodes_.take(node.handle());
}

void RequestList::clear() {
  anchor_ = nullptr;
  nodes_.clear();
}

}  // namespace rekon
