// A doubly linked list that tells in constant time which of two nodes comes first.
#pragma once

namespace rekon {

class OrdListNode;

// It belongs to whoever owns the nodes, and outlives them.
struct OrdList {
  OrdListNode* head = nullptr;
  OrdListNode* tail = nullptr;

  // The head keeps its key, and every other node gets the one before it plus 1.
  void renumber();
};

// Keys grow strictly along the list. Any insertion may change them, but never their order;
// wherever it is made, it takes logarithmic time on average.
//
// A node is never destroyed through a pointer to this base, so the destructor is not virtual: a
// document has a node or two for every region, and a table of virtual functions would take a word
// in each.
class OrdListNode {
 public:
  explicit OrdListNode(OrdList* list) : list(list) {}
  ~OrdListNode() { unlink(); }

  OrdListNode(const OrdListNode&) = delete;
  OrdListNode& operator=(const OrdListNode&) = delete;

  // This node must be unlinked. `other` is null only when the list is empty.
  void insert_after(OrdListNode* other);
  void insert_before(OrdListNode* other);

  // Does nothing to an unlinked node.
  void unlink();

  bool is_before(const OrdListNode* other) const { return key < other->key; }

  // Only the list itself writes these.
  OrdListNode* prev = nullptr;
  OrdListNode* next = nullptr;
  double key = 0;
  OrdList* const list;

 private:
  void link_between(OrdListNode* before, OrdListNode* after);
  void assign_key();
  void spread_run();
};

}  // namespace rekon
