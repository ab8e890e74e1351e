// Who defines a name, and who has read it. All of it lives in collector memory.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/action.h"
#include "platform/collector/traceable.h"
#include "platform/collector/unseen.h"
#include "platform/values/text_hash.h"
#include "support/ord_map.h"

namespace rekon {

class ActionChain;

// One cell of a null-terminated list.
template <class T>
struct Link {
  T item;
  Link* next;
};

inline bool position_less(const Position* a, const Position* b) { return a->comes_before(b); }

template <class Value>
using PositionMap = OrdMap<Position*, Value, position_less>;

// A name refers to the chains that define or read it without keeping them alive: their sites, or
// the steps before them, do, and the entries go before the chains do. Marking thus never follows a
// worksheet from name to chain to name.
struct Definition {
  Unseen<ActionChain> chain;
  int index;  // Among the names that the chain's action defines.
};

struct Dependant {
  Position* position;
  Unseen<ActionChain> chain;  // In a search, null is the first chain at the position.
};

class NameTable;
struct Name;
struct Site;
class BuiltInRead;

// The link from a chain, or from one of its reads, to the read that it recorded before. Reads are
// entries of two kinds, in maps of their own, or records that lie in no map, and the link tells
// which kind the earlier one is.
class ReadLink {
 public:
  ReadLink() = default;
  ReadLink(OrdTree::Links* entry, bool of_built_in)
      : bits_(reinterpret_cast<std::uintptr_t>(entry) | (of_built_in ? kOfBuiltIn : 0)) {}
  // A bare record: a read of a built-in variable that lies with the chain alone, in no map.
  explicit ReadLink(BuiltInRead* read) : bits_(reinterpret_cast<std::uintptr_t>(read) | kBare) {}

  explicit operator bool() const { return bits_ != 0; }
  friend bool operator==(ReadLink, ReadLink) = default;
  OrdTree::Links* entry() const { return reinterpret_cast<OrdTree::Links*>(bits_ & ~kKinds); }
  // An entry among the name's readers of its built-in variable alone.
  bool of_built_in() const { return (bits_ & kOfBuiltIn) != 0; }
  // An entry among the name's readers in the view.
  bool in_view() const { return (bits_ & (kOfBuiltIn | kBare)) == 0; }
  // Of neither kind: a bare record.
  bool is_bare() const { return (bits_ & kBare) != 0; }
  BuiltInRead* bare() const { return reinterpret_cast<BuiltInRead*>(bits_ & ~kKinds); }

 private:
  friend class BuiltInRead;
  // The kind takes a low bit of the address, which is always clear: the collector still sees an
  // address within the earlier entry.
  static constexpr std::uintptr_t kOfBuiltIn = 1;
  static constexpr std::uintptr_t kBare = 4;
  // The one between is free, for an entry that keeps a link together with a mark of its own.
  static constexpr std::uintptr_t kKinds = 7;
  static_assert(alignof(OrdTree::Links) > kKinds);
  std::uintptr_t bits_ = 0;
};

// A reader's entry in the view is also its record of the read: the chain keeps a list of its
// entries, the latest first, and each knows the name that holds it. It knows the chain's site too,
// which a wave thus reaches without waiting for the chain.
struct Read {
  Name* name;
  Unseen<Site> site;
  ReadLink next;  // The chain's earlier read.
};

// The entry of a reader of a built-in variable is smaller: it is keyed by the chain alone, and a
// wave through these, which only a change of what is built in sends, reads the chain for its
// position and its site.
//
// A step that asks whether a name is built in, and then looks it up in its view as well, has one
// entry for both reads: the first, among the readers of the built-in variable, which then also
// stands for the read in the view. A wave through the readers in the view takes such entries in
// their place among the others, as if they were there.
//
// The same record also lies bare, in no map and in a block of its own, in the list of a step. Only
// a change of what is built in reaches a bare read of the built-in variable alone, and it finds
// such readers by a walk of all steps: that is rare, and most names that a step asks about are
// defined in the worksheet and not built in, so they need no map of readers. A bare read that also
// stands for one in the view, of a name that nothing defines, is found by such a walk too, by the
// first wave through the name's readers in the view, which then gives every such read an entry
// among the others: the names of what is built in, the operators above all, are read by most
// steps, and defined by few worksheets. The reads in the view of a name that is defined anywhere
// take entries at once.
class BuiltInRead {
 public:
  BuiltInRead(Name* name, ReadLink next) : name(name), next_and_view_(next.bits_) {}

  // The chain's earlier read.
  ReadLink next() const {
    ReadLink link;
    link.bits_ = next_and_view_ & ~kAlsoInView;
    return link;
  }
  // Of the built-in variable, and of the name in the view too.
  bool also_in_view() const { return (next_and_view_ & kAlsoInView) != 0; }
  void add_read_in_view() { next_and_view_ |= kAlsoInView; }
  void set_next(ReadLink next) { next_and_view_ = next.bits_ | (next_and_view_ & kAlsoInView); }

  Name* name;

 private:
  static constexpr std::uintptr_t kAlsoInView = 2;
  static_assert((ReadLink::kKinds & kAlsoInView) != 0 && ReadLink::kOfBuiltIn != kAlsoInView &&
                ReadLink::kBare != kAlsoInView);
  std::uintptr_t next_and_view_;
};
static_assert(alignof(BuiltInRead) >= 8, "a bare record leaves room for the kind of a link");

// The readers of a built-in variable go in the order of the others: by position, and then by
// chain. Only a chain knows its position, so this is done where chains are known.
struct BuiltInReaderLess {
  template <class Chain>
  bool operator()(Unseen<Chain> a, Unseen<Chain> b) const;
};

// One interned name.
struct Name {
  static bool dependant_less(Dependant a, Dependant b) {
    if (a.position != b.position) return a.position->comes_before(b.position);
    return std::less<>{}(a.chain.get(), b.chain.get());
  }
  using Dependants = OrdMap<Dependant, Read, dependant_less>;
  // The block of the map has room for the count of its entries that also stand for a read in the
  // view, which a wave through the readers in the view reads to learn whether there are any.
  struct BuiltInReaders : OrdMap<Unseen<ActionChain>, BuiltInRead, BuiltInReaderLess{}> {
    std::uint32_t in_view = 0;
    // Bare records that also stand for a read in the view, which have no entry yet.
    std::uint32_t bare_in_view : 31 = 0;
    // Whether a wave has had to walk for such reads. From then on every read in the view of the
    // name takes an entry, so that the walk is not made again, however the readers come and go.
    bool entries_in_view : 1 = false;
  };

  // The text of `length` bytes, and a null, follow the name in its block: NameTable::intern makes
  // it so.
  explicit Name(std::uint32_t length) : length_(length) {}
  // A copy would lose the text, which lies behind the original.
  Name(const Name&) = delete;
  Name& operator=(const Name&) = delete;

  std::string_view text() const { return {reinterpret_cast<const char*>(this + 1), length_}; }
  // Whether any step has read it, in the view or of its built-in variable.
  bool is_read() const {
    return !dependants.empty() || (built_in_readers != nullptr && !built_in_readers->empty()) ||
           bare_built_in_reads != 0;
  }

  PositionMap<Definition> definitions;
  Dependants dependants;
  // A name with a font prefix falls back on the built-in variable of its plain name, whatever the
  // worksheet has defined in between. Such readers are kept apart, here, and so are those that ask
  // whether a built-in variable of the name exists, unless a step keeps that read as a bare record
  // of its own. They have a block of their own, made for the first, which keeps what a wave and a
  // step read of a name together.
  BuiltInReaders* built_in_readers = nullptr;
  static constexpr std::uint32_t kLongest = UINT32_MAX;
  std::uint32_t length_;
  // The mark shares a word with the count, so that a name and a short text take a block of 96
  // bytes: every name that a worksheet defines or reads has one. A search reads the length, and
  // only a wave and a removal the count.
  //
  // The bare records of reads of the built-in variable, which lie with their steps alone: while
  // there are any, the name is read.
  std::uint32_t bare_built_in_reads : 31 = 0;
  bool pruned : 1 = false;  // The table has forgotten it; the same text may stand for another now.
};
static_assert(sizeof(Name) == 64, "a name with a text of up to 15 bytes takes 80 bytes");

template <class Chain>
bool BuiltInReaderLess::operator()(Unseen<Chain> a, Unseen<Chain> b) const {
  return Name::dependant_less({a->position(), a.get()}, {b->position(), b.get()});
}

// Everything that is posted at one position. It lies within one line of memory, which a wave and a
// step read whole.
struct Site {
  // What the chains define, in order: the first names lie here, null where there are fewer, and
  // the rest in `more_names`. A definition has two, its value's and its twin's for symbolic
  // evaluation.
  template <class Visit>
  void for_each_name(Visit visit) const {
    for (Name* name : own_names) {
      if (name == nullptr) return;
      visit(name);
    }
    for (const Link<Name*>* link = more_names; link != nullptr; link = link->next)
      visit(link->item);
  }
  // Puts `name` in at `place` among them, which is no further than their end.
  void insert_name(IovAllocator* alloc, std::size_t place, Name* name);

  Position* position;
  // Where the reads of the chains are recorded. The site has room for it, and a step's trackers,
  // which are many, are smaller without it.
  NameTable* names;
  std::size_t index = 0;  // In the table's list of all sites.
  // The first of the posted chains, which gives the position its value; the others follow it.
  ActionChain* first = nullptr;
  std::uint64_t latest_wave = 0;  // The last wave of invalidation that came here.
  std::array<Name*, 2> own_names = {};
  Link<Name*>* more_names = nullptr;
};
static_assert(sizeof(Site) <= 64);

// The names that are defined or read anywhere.
class NameTable {
 public:
  explicit NameTable(IovAllocator* alloc) : alloc_(alloc) {}

  // Where the names and their maps take their memory from.
  IovAllocator* allocator() const { return alloc_; }

  Name* find(std::string_view text) const;
  Name* intern(std::string_view text);
  // Forgets a name once nobody defines or reads it.
  void prune(Name* name);
  // Those of `name`'s readers that read its built-in variable alone, made when first wanted.
  Name::BuiltInReaders& built_in_readers(Name* name);
  // Makes `name` the first that find tries: a step looks up the name that it has just read.
  void touch(Name* name) const { recent_ = name; }

  // The definition at or nearest before `position`; null when there is none, or no position.
  const PositionMap<Definition>::Node* definition(std::string_view text, Position* position) const;

 private:
  // Open addressing over a power-of-two number of slots, each with the hash of its name's text, so
  // that a search mostly reads one line of memory, also for a name that is not there. A removal
  // moves the names behind it back, and leaves no marks.
  struct Slot {
    std::size_t hash = 0;
    Name* name = nullptr;  // Null in a free slot.

    // Whether it holds the name of `text`, whose hash is `text_hash`.
    bool holds(std::string_view text, std::size_t text_hash) const {
      return name != nullptr && hash == text_hash && same_text(name->text(), text);
    }
  };
  std::size_t mask() const { return slots_.size() - 1; }
  // The slot of `text`, or the free one where it would go; the table must not be empty.
  std::size_t slot_of(std::string_view text, std::size_t hash) const;
  void grow();

  IovAllocator* alloc_;
  TracedVector<Slot> slots_;
  std::size_t count_ = 0;
  mutable Name* recent_ = nullptr;  // Of the last search; never a pruned name.
  // The names found lately, by the low bits of their hashes, which a search tries before the
  // slots: two lines of memory that stay near, where the slots of a large table do not.
  static constexpr std::size_t kNear = 8;
  mutable std::array<Slot, kNear> near_ = {};
};

}  // namespace rekon
