#include "support/ord_list.h"

#include <algorithm>
#include <cmath>

namespace rekon {
namespace {

constexpr double kLeastGap = 1e-12;

// Inserting at one place crowds the keys every 40 times or so. Only a list this short can afford
// to be renumbered whole that often.
constexpr int kShortList = 256;

bool is_short(const OrdList& list) {
  const OrdListNode* node = list.head;
  for (int k = 0; k < kShortList && node != nullptr; ++k) node = node->next;
  return node == nullptr;
}

// The least distance at which keys between `low` and `high` stay apart, whatever the rounding.
double least_gap(double low, double high) {
  return std::max(kLeastGap, std::max(std::abs(low), std::abs(high)) * 0x1p-48);
}

}  // namespace

void OrdList::renumber() {
  for (OrdListNode* node = head; node != tail; node = node->next) node->next->key = node->key + 1;
}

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
  assign_key();
}

void OrdListNode::assign_key() {
  if (prev == nullptr) {
    key = next != nullptr ? next->key - 1 : 0;
  } else if (next == nullptr) {
    key = prev->key + 1;
  } else {
    key = (prev->key + next->key) / 2;
    // Between large keys the midpoint can round up to the next one.
    const bool crowded = key - prev->key < kLeastGap || key >= next->key;
    if (crowded) is_short(*list) ? list->renumber() : spread_run();
  }
}

// Spreads out the shortest run of nodes, from this one on, that has room: a run that makes n gaps
// needs n * n least gaps. Asking more of longer runs is what keeps them rare. A run that reaches
// the tail has all the room.
void OrdListNode::spread_run() {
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
