// The part of OrdMap that knows nothing of keys: a red-black tree with parent links, which also
// keeps its two ends.
#pragma once

#include <cstdint>

namespace rekon {

class OrdTree {
 public:
  enum Side { kLeft, kRight };

  class Links {
   public:
    Links* child(Side side) const { return child_[side]; }
    // The node just before (kLeft) or just after (kRight), or null. A walk through the tree, of
    // constant length on average over a whole traversal.
    Links* neighbour(Side side) const;

   private:
    friend class OrdTree;
    static constexpr std::uintptr_t kRed = 1;

    Links* parent() const { return reinterpret_cast<Links*>(parent_and_colour_ & ~kRed); }
    void set_parent(Links* parent) {
      parent_and_colour_ = reinterpret_cast<std::uintptr_t>(parent) | (parent_and_colour_ & kRed);
    }
    void set_red(bool red) { parent_and_colour_ = (parent_and_colour_ & ~kRed) | (red ? kRed : 0); }

    // A word of its own for the colour would put nodes into the collector's next size class. The
    // nodes are many (every read of a name is one), so they keep no links to their neighbours.
    std::uintptr_t parent_and_colour_ = 0;
    Links* child_[2] = {};
  };

  Links* root() const { return root_; }
  // The first (kLeft) or last (kRight) node, or null.
  Links* end(Side side) const { return end_[side]; }

  // Hangs a fresh node on a free side of `parent`, which is null in an empty tree.
  void link(Links* node, Links* parent, Side side);
  void unlink(Links* node);

 private:
  static bool is_red(const Links* node);
  static Side side_under(const Links* parent, const Links* node);
  static void adopt(Links* parent, Side side, Links* child);

  void replace(Links* node, Links* replacement);
  void rotate(Links* node, Side down);
  void rebalance_after_link(Links* node);
  void rebalance_after_unlink(Links* parent, Side short_side);

  Links* root_ = nullptr;
  Links* end_[2] = {};
};

}  // namespace rekon
