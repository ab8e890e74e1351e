#include "support/ord_tree.h"

namespace rekon {
namespace {

constexpr OrdTree::Side opposite(OrdTree::Side side) {
  return side == OrdTree::kLeft ? OrdTree::kRight : OrdTree::kLeft;
}

// The last node on `side` below `node`, which is not null.
OrdTree::Links* outermost(OrdTree::Links* node, OrdTree::Side side) {
  while (OrdTree::Links* child = node->child(side)) node = child;
  return node;
}

}  // namespace

OrdTree::Links* OrdTree::Links::neighbour(Side side) const {
  if (Links* below = child_[side]) return outermost(below, opposite(side));
  // Else the nearest ancestor that has this node on its other side.
  const Links* node = this;
  Links* parent = node->parent();
  while (parent != nullptr && parent->child_[side] == node) {
    node = parent;
    parent = parent->parent();
  }
  return parent;
}

bool OrdTree::is_red(const Links* node) {
  return node != nullptr && (node->parent_and_colour_ & Links::kRed) != 0;
}

OrdTree::Side OrdTree::side_under(const Links* parent, const Links* node) {
  return parent->child_[kLeft] == node ? kLeft : kRight;
}

// Hangs `replacement`, which may be null, where `node` hangs.
void OrdTree::replace(Links* node, Links* replacement) {
  Links* parent = node->parent();
  (parent != nullptr ? parent->child_[side_under(parent, node)] : root_) = replacement;
  if (replacement != nullptr) replacement->set_parent(parent);
}

void OrdTree::adopt(Links* parent, Side side, Links* child) {
  parent->child_[side] = child;
  if (child != nullptr) child->set_parent(parent);
}

// Moves `node` down to the side `down`; its other child takes its place.
void OrdTree::rotate(Links* node, Side down) {
  Links* riser = node->child_[opposite(down)];
  replace(node, riser);
  adopt(node, opposite(down), riser->child_[down]);
  adopt(riser, down, node);
}

void OrdTree::link(Links* node, Links* parent, Side side) {
  if (parent != nullptr) {
    adopt(parent, side, node);
    if (end_[side] == parent) end_[side] = node;
  } else {
    root_ = end_[kLeft] = end_[kRight] = node;
  }
  node->set_red(true);
  rebalance_after_link(node);
}

// `node` is red, and its parent may be so too.
void OrdTree::rebalance_after_link(Links* node) {
  while (is_red(node->parent())) {
    Links* parent = node->parent();
    Links* grandparent = parent->parent();
    const Side side = side_under(grandparent, parent);
    Links* uncle = grandparent->child_[opposite(side)];
    grandparent->set_red(true);
    if (!is_red(uncle)) {
      if (side_under(parent, node) != side) rotate(parent, side);
      grandparent->child_[side]->set_red(false);
      rotate(grandparent, opposite(side));
      break;
    }
    parent->set_red(false);
    uncle->set_red(false);
    node = grandparent;
  }
  root_->set_red(false);
}

void OrdTree::unlink(Links* node) {
  if (end_[kLeft] == node) end_[kLeft] = node->neighbour(kRight);
  if (end_[kRight] == node) end_[kRight] = node->neighbour(kLeft);
  // The place that is given up has at most one child: it is the node's own, or its successor's.
  const bool full = node->child_[kLeft] != nullptr && node->child_[kRight] != nullptr;
  Links* leaver = full ? outermost(node->child_[kRight], kLeft) : node;
  Links* orphan = leaver->child_[leaver->child_[kLeft] != nullptr ? kLeft : kRight];
  Links* parent = leaver->parent();
  const Side side = parent != nullptr ? side_under(parent, leaver) : kLeft;
  const bool black_left = !is_red(leaver);
  replace(leaver, orphan);

  if (full) {
    replace(node, leaver);
    adopt(leaver, kLeft, node->child_[kLeft]);
    adopt(leaver, kRight, node->child_[kRight]);
    leaver->set_red(is_red(node));
    if (parent == node) parent = leaver;
  }
  *node = Links{};  // A stale pointer to it must not keep the rest alive.

  if (orphan != nullptr) {
    orphan->set_red(false);  // An only child is red, under a black parent.
  } else if (black_left && parent != nullptr) {
    rebalance_after_unlink(parent, side);
  }
}

// The paths down one side of `parent` have one black node too few.
void OrdTree::rebalance_after_unlink(Links* parent, Side short_side) {
  for (;;) {
    const Side long_side = opposite(short_side);
    if (is_red(parent->child_[long_side])) {
      parent->child_[long_side]->set_red(false);
      parent->set_red(true);
      rotate(parent, short_side);
    }
    Links* sibling = parent->child_[long_side];
    if (is_red(sibling->child_[kLeft]) || is_red(sibling->child_[kRight])) {
      if (!is_red(sibling->child_[long_side])) rotate(sibling, long_side);
      Links* top = parent->child_[long_side];
      top->set_red(is_red(parent));
      top->child_[long_side]->set_red(false);
      parent->set_red(false);
      rotate(parent, short_side);
      return;
    }
    sibling->set_red(true);
    if (is_red(parent) || parent == root_) {
      parent->set_red(false);
      return;
    }
    short_side = side_under(parent->parent(), parent);
    parent = parent->parent();
  }
}

}  // namespace rekon
