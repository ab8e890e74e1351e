#include "engine/dependency_graph.h"

#include <algorithm>
#include <cstdint>

#include "platform/values/allocation.h"
#include "platform/values/text_hash.h"

namespace rekon {
void Site::insert_name(IovAllocator* alloc, std::size_t place, Name* name) {
  const auto own = std::ranges::find(own_names, nullptr);
  if (place >= own_names.size()) {
    Link<Name*>** link = &more_names;
    for (place -= own_names.size(); place > 0; --place) link = &(*link)->next;
    *link = gc_new<Link<Name*>>(alloc, name, *link);
    return;
  }
  // The last of the names here makes room by moving on to the rest.
  if (own == own_names.end()) {
    more_names = gc_new<Link<Name*>>(alloc, own_names.back(), more_names);
  }
  const auto end = own != own_names.end() ? own : own_names.end() - 1;
  std::move_backward(own_names.begin() + place, end, end + 1);
  own_names[place] = name;
}

// Made in place in each search, which keeps the loop free of calls.
[[gnu::always_inline]] inline std::size_t NameTable::slot_of(std::string_view text,
                                                             std::size_t hash) const {
  for (std::size_t slot = hash & mask();; slot = (slot + 1) & mask()) {
    const Slot& entry = slots_[slot];
    if (entry.name == nullptr || entry.holds(text, hash)) return slot;
  }
}

Name* NameTable::find(std::string_view text) const {
  if (recent_ != nullptr && same_text(recent_->text(), text)) return recent_;
  if (count_ == 0) return nullptr;
  const std::size_t hash = text_hash(text);
  Slot& near = near_[hash & (kNear - 1)];
  if (near.holds(text, hash)) return recent_ = near.name;
  Name* found = slots_[slot_of(text, hash)].name;
  if (found != nullptr) {
    recent_ = found;
    near = {hash, found};
  }
  return found;
}

// At most three quarters full, so that a search for a missing name soon meets a free slot.
void NameTable::grow() {
  TracedVector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
  old.swap(slots_);
  // The names are all different, so each takes the first free slot from its home, as a search
  // would find it; their texts, which lie elsewhere in memory, are not read.
  for (const Slot& entry : old) {
    if (entry.name == nullptr) continue;
    std::size_t slot = entry.hash & mask();
    while (slots_[slot].name != nullptr) slot = (slot + 1) & mask();
    slots_[slot] = entry;
  }
}

// One search finds the name, or the slot where it goes unless the table must grow first.
Name* NameTable::intern(std::string_view text) {
  if (recent_ != nullptr && same_text(recent_->text(), text)) return recent_;
  const std::size_t hash = text_hash(text);
  Slot& near = near_[hash & (kNear - 1)];
  if (near.holds(text, hash)) return recent_ = near.name;
  std::size_t slot = slots_.empty() ? 0 : slot_of(text, hash);
  if (!slots_.empty() && slots_[slot].name != nullptr) {
    // The names that are interned again and again, those of the operators above all, move to the
    // first slot that a search for them tries. The name that was there may stay anywhere up to
    // the slot it takes instead, since every slot in between is taken.
    const std::size_t home = hash & mask();
    if (slot != home) std::swap(slots_[slot], slots_[home]);
    near = slots_[home];
    return recent_ = slots_[home].name;
  }
  if ((count_ + 1) * 4 > slots_.size() * 3) {
    grow();
    slot = slot_of(text, hash);
  }
  // The text follows the name in its block: every search compares it.
  if (text.size() > Name::kLongest) throw_gc_alloc_failure();
  void* block = gc_allocate(alloc_, sizeof(Name) + text.size() + 1);
  text.copy(static_cast<char*>(block) + sizeof(Name), text.size());
  auto* name = new (block) Name(static_cast<std::uint32_t>(text.size()));
  slots_[slot] = {hash, name};
  near = {hash, name};
  ++count_;
  return name;
}

Name::BuiltInReaders& NameTable::built_in_readers(Name* name) {
  if (name->built_in_readers == nullptr) {
    name->built_in_readers = gc_new<Name::BuiltInReaders>(alloc_);
  }
  return *name->built_in_readers;
}

void NameTable::prune(Name* name) {
  if (name->pruned || !name->definitions.empty() || name->is_read()) return;
  // The name is in the table, so its slot is the first from its home that holds it: no text needs
  // comparing on the way.
  std::size_t hole = text_hash(name->text()) & mask();
  while (slots_[hole].name != name) hole = (hole + 1) & mask();
  // Each name behind the hole that could have been put there, or before it, moves into it.
  for (std::size_t next = (hole + 1) & mask(); slots_[next].name != nullptr;
       next = (next + 1) & mask()) {
    const std::size_t home = slots_[next].hash & mask();
    const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
    if (!stays) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = {};
  --count_;
  name->pruned = true;
  if (recent_ == name) recent_ = nullptr;
  for (Slot& near : near_) {
    if (near.name == name) near = {};
  }
}

const PositionMap<Definition>::Node* NameTable::definition(std::string_view text,
                                                           Position* position) const {
  const Name* name = position != nullptr ? find(text) : nullptr;
  return name != nullptr ? name->definitions.floor(position) : nullptr;
}

}  // namespace rekon
