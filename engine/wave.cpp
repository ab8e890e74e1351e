#include "engine/wave.h"

#include <algorithm>
#include <vector>

#include "engine/action_chain.h"

namespace rekon {
namespace {

// A depth-first walk with its own stack. It takes nothing from the collector, so the chains on that
// stack stay in place even when they are released on the way.
class Wave {
 public:
  Wave(NameTable& names, const TracedVector<Site*>& sites, std::uint64_t number, WaveRecord* record)
      : names_(names), sites_(sites), number_(number), record_(record) {}

  // The names whose bare reads in the view a walk found, which the table still knows. The wave
  // must be over: it takes nothing from the collector, which a caller of this may do.
  std::vector<const Name*> walked() const {
    std::vector<const Name*> known;
    for (const Name* name : walked_) {
      if (!name->pruned) known.push_back(name);
    }
    return known;
  }

  void run(const Name* name, Position* origin) {
    first_origin_ = origin;
    add(Changed{name, origin, false});
    while (top_ > 0) {
      const Work next = work_[--top_];
      const std::size_t first_added = top_;
      next.visit([this](auto work) { handle(work); });
      // To be handled in the order added.
      std::reverse(work_.begin() + first_added, work_.begin() + top_);
    }
  }

 private:
  struct Changed {
    const Name* name;
    Position* origin;
    // Whether `origin` is known to hold a definition of the name: the site there lists it, and is
    // not the one whose removal may have sent this wave.
    bool defined_at_origin;
  };
  // A reader, with its site.
  struct Reached {
    ActionChain* chain;
    Site* site;
  };
  // One of the three in two words, so that the stack of a long walk takes half the room: the
  // kind, and whether a change's origin defines its name, lie in the low bits of the first
  // address, which are always clear.
  class Work {
   public:
    Work() = default;
    Work(Changed change)
        : first_(bits(change.name) | (change.defined_at_origin ? kDefined : kChanged)),
          second_(change.origin) {}
    Work(Reached reached) : first_(bits(reached.chain) | kReached), second_(reached.site) {}
    Work(Position* position) : first_(bits(position) | kTold) {}

    template <class Visit>
    void visit(Visit visit) const {
      switch (first_ & kKinds) {
        case kReached:
          return visit(Reached{address<ActionChain>(), static_cast<Site*>(second_)});
        case kTold:
          return visit(address<Position>());
        default:
          return visit(Changed{address<const Name>(), static_cast<Position*>(second_),
                               (first_ & kKinds) == kDefined});
      }
    }

   private:
    static constexpr std::uintptr_t kChanged = 0, kDefined = 1, kReached = 2, kTold = 3;
    static constexpr std::uintptr_t kKinds = 3;
    static_assert(alignof(Name) > kKinds && alignof(ActionChain) > kKinds &&
                  alignof(Position) > kKinds);

    template <class T>
    static std::uintptr_t bits(T* address) {
      return reinterpret_cast<std::uintptr_t>(address);
    }
    template <class T>
    T* address() const {
      return reinterpret_cast<T*>(first_ & ~kKinds);
    }

    std::uintptr_t first_ = 0;
    void* second_ = nullptr;
  };
  static_assert(sizeof(Work) == 2 * sizeof(void*));

  void handle(Changed change) {
    const auto [name, origin, defined_at_origin] = change;
    // Most names have readers, but the twin of a definition, for symbolic evaluation, seldom does.
    if (!name->is_read()) return;
    // What lies after `origin` is found without a step to the next position. A name is mostly
    // defined once, and then `origin` is its last definition, with none after it to stop at.
    const auto after = [origin](const Position* position) {
      return origin->comes_before(position);
    };
    // The only definition of a name that is defined at `origin` lies there, which the ends of the
    // map tell without a look at the definition.
    const auto* last_definition = name->definitions.max_node();
    const bool only_at_origin =
        defined_at_origin && last_definition == name->definitions.min_node();
    const auto* redefinition =
        last_definition != nullptr && !only_at_origin && last_definition->key != origin
            ? name->definitions.first_where(after)
            : nullptr;
    const Position* const stop = redefinition != nullptr ? redefinition->key : nullptr;
    if (origin->IsBuiltIn()) {
      add_readers_in_view(*name, nullptr, stop);
      add_built_in_readers(*name);
    } else {
      add_readers_in_view(*name, origin, stop);
    }
  }

  using Node = Name::Dependants::Node;
  using BuiltInNode = Name::BuiltInReaders::Node;

  void add_dependants(const Node* node, const Position* last) {
    for (; node != nullptr; node = node->next()) {
      if (last != nullptr && last->comes_before(node->key.position)) break;
      add(Reached{node->key.chain, node->value.site});
    }
  }

  // In the order of their entries, as if the bare reads had entries there too.
  void add_built_in_readers(const Name& name) {
    const Name::BuiltInReaders* readers = name.built_in_readers;
    if (name.bare_built_in_reads == 0) {
      if (readers == nullptr) return;
      for (const BuiltInNode* node = readers->min_node(); node != nullptr; node = node->next()) {
        add(Reached{node->key, node->key->site()});
      }
      return;
    }
    std::vector<ActionChain*> chains;
    if (readers != nullptr) {
      for (const BuiltInNode* node = readers->min_node(); node != nullptr; node = node->next()) {
        chains.push_back(node->key);
      }
    }
    ActionChain::add_bare_readers(sites_, &name, /*in_view_only=*/false, chains);
    // A step with many reads may have an entry as well as a bare read of the same name, and is
    // one reader all the same.
    std::ranges::sort(chains, [](ActionChain* a, ActionChain* b) {
      return Name::dependant_less({a->position(), a}, {b->position(), b});
    });
    const auto duplicates = std::ranges::unique(chains);
    chains.erase(duplicates.begin(), duplicates.end());
    for (ActionChain* chain : chains) add(Reached{chain, chain->site()});
  }

  // Those after `origin`, or all when it is null, up to `last`, in the order of their entries. The
  // readers of the built-in variable that also read the name in the view go among them.
  void add_readers_in_view(const Name& name, const Position* origin, const Position* last) {
    const Node* node = origin == nullptr
                           ? name.dependants.min_node()
                           : name.dependants.first_where([origin](const Dependant& read) {
                               return origin->comes_before(read.position);
                             });
    if (name.built_in_readers == nullptr ||
        (name.built_in_readers->in_view == 0 && name.built_in_readers->bare_in_view == 0)) {
      return add_dependants(node, last);
    }
    const Name::BuiltInReaders& readers = *name.built_in_readers;
    if (readers.bare_in_view != 0) return add_readers_in_view_walking(name, node, origin, last);
    const auto next_joined = [](const BuiltInNode* joined) {
      while (joined != nullptr && !joined->value.also_in_view()) joined = joined->next();
      return joined;
    };
    const BuiltInNode* joined = next_joined(
        origin == nullptr ? readers.min_node()
                          : readers.first_where([origin](const Unseen<ActionChain>& chain) {
                              return origin->comes_before(chain->position());
                            }));
    while (node != nullptr || joined != nullptr) {
      const bool take_joined =
          node == nullptr ||
          (joined != nullptr &&
           Name::dependant_less({joined->key->position(), joined->key}, node->key));
      ActionChain* const chain = take_joined ? joined->key.get() : node->key.chain.get();
      const Position* const position = take_joined ? chain->position() : node->key.position;
      if (last != nullptr && last->comes_before(position)) break;
      add(Reached{chain, take_joined ? chain->site() : node->value.site.get()});
      if (take_joined) {
        joined = next_joined(joined->next());
      } else {
        node = node->next();
      }
    }
  }

  // The same, with bare reads in the view among them, which a walk of all steps finds. The name's
  // bare reads in the view are given entries once the wave is over, so that its next wave finds
  // them without a walk.
  void add_readers_in_view_walking(const Name& name, const Node* node, const Position* origin,
                                   const Position* last) {
    struct Reader {
      Dependant key;
      bool joined;  // A reader of the built-in variable, which goes after an entry in the view.
      Site* site;
    };
    std::vector<Reader> readers;
    for (; node != nullptr; node = node->next()) {
      readers.push_back({node->key, false, node->value.site});
    }
    std::vector<ActionChain*> chains;
    for (const BuiltInNode* joined = name.built_in_readers->min_node(); joined != nullptr;
         joined = joined->next()) {
      if (joined->value.also_in_view()) chains.push_back(joined->key);
    }
    ActionChain::add_bare_readers(sites_, &name, /*in_view_only=*/true, chains);
    for (ActionChain* chain : chains) {
      if (origin == nullptr || origin->comes_before(chain->position())) {
        readers.push_back({{chain->position(), chain}, true, chain->site()});
      }
    }
    std::ranges::sort(readers, [](const Reader& a, const Reader& b) {
      if (Name::dependant_less(a.key, b.key)) return true;
      return !Name::dependant_less(b.key, a.key) && a.joined < b.joined;
    });
    for (const Reader& reader : readers) {
      if (last != nullptr && last->comes_before(reader.key.position)) break;
      add(Reached{reader.key.chain, reader.site});
    }
    if (std::ranges::find(walked_, &name) == walked_.end()) walked_.push_back(&name);
  }

  void handle(Reached reached) {
    Site* site = reached.site;
    const bool released = reached.chain->invalidate(names_);
    if (record_ != nullptr) record_->released |= released;
    if (std::exchange(site->latest_wave, number_) == number_) return;
    // Every site lists the names that are defined at its position, but for one that is being
    // removed, which may have sent this wave.
    const bool defined_here = site->position != first_origin_;
    // A name that nobody reads reaches nothing, and a wave only ever drops reads, so it takes no
    // room on the stack: the twin of a definition, for symbolic evaluation, would otherwise wait
    // there at each step of a long walk.
    site->for_each_name([&](const Name* name) {
      if (name->is_read()) add(Changed{name, site->position, defined_here});
    });
    add(site->position);
  }

  void handle(Position* position) {
    position->Invalidated();
    if (record_ != nullptr) record_->told.push_back(position);
  }

  NameTable& names_;
  const TracedVector<Site*>& sites_;
  const std::uint64_t number_;
  WaveRecord* record_;
  const Position* first_origin_ = nullptr;
  // The stack lies in `work_[0, top_)`, which grows like a vector but takes each push in place.
  void add(Work work) {
    if (top_ == work_.size()) [[unlikely]] {
      work_.resize(std::max<std::size_t>(16, 2 * top_));
    }
    work_[top_++] = work;
  }

  std::vector<Work> work_;
  std::size_t top_ = 0;
  std::vector<const Name*> walked_;
};

}  // namespace

void send_wave(NameTable& names, const TracedVector<Site*>& sites, const Name* name,
               Position* origin, std::uint64_t number, WaveRecord* record) {
  // A name that nobody reads, as every name is when it is first defined, reaches nothing: its
  // wave takes no room for a walk.
  if (!name->is_read()) return;
  Wave wave(names, sites, number, record);
  wave.run(name, origin);
  for (const Name* walked : wave.walked()) {
    ActionChain::give_entries_to_bare_reads_in_view(sites, names, walked);
  }
}

}  // namespace rekon
