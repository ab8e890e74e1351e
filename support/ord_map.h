// An ordered map in collector memory.
#pragma once

#include <cstring>
#include <functional>
#include <type_traits>

#include "platform/values/allocation.h"
#include "support/ord_tree.h"

namespace rekon {

// Searching, inserting and erasing take logarithmic time; the ends take constant time, and so does
// a step to a neighbour on average over a traversal. A node keeps its entry and its address until
// it is itself erased. Nothing is ever destroyed, and the map must live where the collector sees
// it: on the stack or in collector memory. The map keeps no allocator of its own: an insertion is
// told where to take its node from, which keeps a map, and the many records that hold one, small.
//
// `less(a, b)` orders the keys. `key_copy(alloc, key)`, if given, makes the key that a node keeps.
template <class Key, class Value, auto less = std::less<Key>{}, auto key_copy = nullptr>
class OrdMap {
  static_assert(std::is_trivially_destructible_v<Key> && std::is_trivially_destructible_v<Value>);
  using enum OrdTree::Side;

 public:
  struct Node : OrdTree::Links {
    const Key key;
    Value value;

    // Null at either end.
    Node* next() const { return typed(neighbour(kRight)); }
    Node* prev() const { return typed(neighbour(kLeft)); }
  };

  OrdMap() = default;
  OrdMap(const OrdMap&) = delete;
  OrdMap& operator=(const OrdMap&) = delete;

  bool empty() const { return tree_.root() == nullptr; }

  // These five, like first_where, answer null when there is no such node.
  Node* min_node() const { return typed(tree_.end(kLeft)); }
  Node* max_node() const { return typed(tree_.end(kRight)); }
  Node* find(Key key) const { return exact(floor(key), key); }
  // The greatest key that is not above `key`.
  Node* floor(Key key) const { return locate(key).floor; }
  // The least key that is not below `key`.
  Node* ceiling(Key key) const {
    Node* below = floor(key);
    if (below == nullptr) return min_node();
    return less(below->key, key) ? below->next() : below;
  }

  // The first node whose key satisfies `holds`, which must hold of every key after one that it
  // holds of; null when it holds of none. The ends are tried first.
  template <class Predicate>
  Node* first_where(Predicate holds) const {
    Node* last = max_node();
    if (last == nullptr || !holds(last->key)) return nullptr;
    Node* first = min_node();
    if (first == last || holds(first->key)) return first;
    Node* found = last;
    for (Node* node = typed(tree_.root()); node != nullptr;) {
      const bool in = holds(node->key);
      if (in) found = node;
      node = typed(node->child(in ? kLeft : kRight));
    }
    return found;
  }

  // Adds an entry, or replaces the value of the one with an equal key.
  Node* insert(IovAllocator* alloc, Key key, Value value) {
    const Place place = locate(key);
    if (Node* node = exact(place.floor, key)) {
      node->value = value;
      return node;
    }
    if constexpr (!std::is_null_pointer_v<decltype(key_copy)>) key = key_copy(alloc, key);
    Node* node = new (gc_allocate(alloc, sizeof(Node))) Node{{}, key, value};
    tree_.link(node, place.parent, place.side);
    return node;
  }

  void erase(Node* node) { tree_.unlink(node); }

 private:
  // The free branch that lies after every key not above the one sought, and before all others,
  // with the greatest of those keys.
  struct Place {
    Node* parent;
    OrdTree::Side side;
    Node* floor;
  };

  static Node* typed(OrdTree::Links* links) { return static_cast<Node*>(links); }

  static Node* exact(Node* floor, Key key) {
    return floor != nullptr && !less(floor->key, key) ? floor : nullptr;
  }

  Place locate(Key key) const {
    // Worksheets are mostly built and read from the top down, so try the far end first.
    Place place{max_node(), kRight, max_node()};
    if (empty() || !less(key, place.parent->key)) return place;
    place.floor = nullptr;
    for (Node* node = typed(tree_.root()); node != nullptr; node = typed(node->child(place.side))) {
      place.parent = node;
      place.side = less(key, node->key) ? kLeft : kRight;
      if (place.side == kRight) place.floor = node;
    }
    return place;
  }

  OrdTree tree_;
};

// Byte order, the bytes taken as unsigned.
inline bool str_less(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

inline const char* str_key_copy(IovAllocator* alloc, const char* key) {
  return std::strcpy(gc_array<char>(alloc, std::strlen(key) + 1), key);
}

template <class Value>
using NameMap = OrdMap<const char*, Value, str_less, str_key_copy>;

}  // namespace rekon
