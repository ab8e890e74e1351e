#include "support/ord_list.h"

#include <algorithm>
#include <cmath>

namespace rekon {
namespace {

// The least distance at which keys between `low` and `high` stay apart, whatever the rounding.
double least_gap(double low, double high) {
  return std::max(1e-12, std::max(std::abs(low), std::abs(high)) * 0x1p-48);
}

}  // namespace

void OrdListNode::insert_after(OrdListNode* other) {
  link_between(other, other != nullptr ? other->next : nullptr);
}

void OrdListNode::insert_before(OrdListNode* other) {
  link_between(other != nullptr ? other->prev : nullptr, other);
}

void OrdListNode::link_between(OrdListNode* before, OrdListNode* after) {
  prev = before;
  next = after;
  (prev != nullptr ? prev->next : list->head) = this;
  (next != nullptr ? next->prev : list->tail) = this;
  if (prev != nullptr) {
    renumber();
  } else {
    key = next != nullptr ? next->key - 1 : 0;
  }
}

// Spreads out the shortest run of nodes, from this one on, that has room: a run that makes n gaps
// needs n * n least gaps. Asking more of longer runs is what keeps them rare. Nearly always the run
// is this node alone, which then gets the midpoint; a run that reaches the tail has all the room.
void OrdListNode::renumber() {
  const double low = prev->key;
  OrdListNode* limit = next;
  double gaps = 2;
  while (limit != nullptr && limit->key - low < gaps * gaps * least_gap(low, limit->key)) {
    limit = limit->next;
    ++gaps;
  }
  const double spacing = limit != nullptr ? (limit->key - low) / gaps : 1;
  double place = 1;
  for (OrdListNode* node = this; node != limit; node = node->next)
    node->key = low + spacing * place++;
}

void OrdListNode::unlink() {
  if (prev == nullptr && list->head != this) return;
  (prev != nullptr ? prev->next : list->head) = next;
  (next != nullptr ? next->prev : list->tail) = prev;
  prev = next = nullptr;
}

}  // namespace rekon
