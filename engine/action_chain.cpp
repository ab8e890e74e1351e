#include "engine/action_chain.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "engine/marks.h"
#include "platform/values/allocation.h"
#include "platform/values/chains.h"
#include "support/font_prefix.h"

namespace rekon {

// The read is recorded first, so that an edit made while the answer is computed reaches it.
sAnyval* ActionChain::DepTrackingEnv::lookup(const char* name) {
  NameTable& names = *chain_->site_->names;
  chain_->record_read(names, defined_name(name));
  chain_->record_read_of_plain_name(names, name);
  return inner_->lookup(name);
}

static_assert(sizeof(ActionChain) == 64, "a chain fills one line of memory");
static_assert(sizeof(Name::Dependants::Node) == 64 && sizeof(Name::BuiltInReaders::Node) == 48,
              "a read of a built-in variable takes a smaller block than one in the view");

ActionChain::Kept& ActionChain::kept(IovAllocator* alloc) {
  if (kept_ == nullptr) kept_ = gc_new<Kept>(alloc);
  return *kept_;
}

// It also holds room for the first two trackers, beside what a run reads first: a step mostly
// looks up names in its view and in what is built in, and in nothing else. Neither is made again
// in place: a tracker that is replaced may still be in use. And there is room for the value of one
// of them: an evaluation is handed the view of its step as a value of its own, and what is built in
// as the value of a tracker.
struct ActionChain::FollowUp {
  FollowUp(Site* site, Action* action, ActionChain* head) : chain(site, action, head) {
    chain.kept_ = &kept;
    chain.value_room_ = ValueRoom::kFree;
  }

  // The chain comes first, so the block is found from it.
  static FollowUp& of(ActionChain& chain) {
    static_assert(std::is_standard_layout_v<FollowUp>);
    return *reinterpret_cast<FollowUp*>(&chain);
  }

  ActionChain chain;
  Kept kept;
  alignas(DepTrackingEnv) std::byte own_trackers[2][sizeof(DepTrackingEnv)];
  alignas(sEnv) std::byte tracker_value[sizeof(sEnv)];
};

// A posted chain's trackers have blocks of their own: its first step mostly compiles, and then
// what its run kept is dropped, and the trackers may still be in use.
std::byte* ActionChain::room_for_tracker() {
  if (!is_follow_up()) return nullptr;
  FollowUp& block = FollowUp::of(*this);
  // Only while the chain keeps what its block holds: a Kept made afresh starts its count again.
  if (kept_ != &block.kept || kept_->trackers_made_here == std::size(block.own_trackers)) {
    return nullptr;
  }
  return block.own_trackers[kept_->trackers_made_here++];
}

ActionChain* ActionChain::make_follow_up(IovAllocator* alloc, Site* site, Action* action,
                                         ActionChain* head) {
  static_assert(sizeof(FollowUp) == 192, "a follow-up takes a block of 192 bytes");
  return &gc_new<FollowUp>(alloc, site, action, head)->chain;
}

sAnyval* ActionChain::DepTrackingEnv::make_value(IovAllocator* alloc) {
  if (chain_->value_room_ == ValueRoom::kFree) {
    chain_->value_room_ = ValueRoom::kTaken;
    return value_ = new (FollowUp::of(*chain_).tracker_value) sEnv{{}, this};
  }
  return value_ = aEnv::mk(alloc, this);
}

// There is none for `env` yet.
ActionChain::DepTrackingEnv* ActionChain::new_tracker(IovAllocator* alloc, Environment* env) {
  Kept& kept = this->kept(alloc);
  kept.latest_tracker = !kept.latest_tracker;
  std::byte* const room = room_for_tracker();
  DepTrackingEnv* const tracker = room != nullptr ? new (room) DepTrackingEnv(this, env)
                                                  : gc_new<DepTrackingEnv>(alloc, this, env);
  return kept.trackers[kept.latest_tracker] = tracker;
}

void ActionChain::record_built_in_read(NameTable& names, std::string_view name) {
  record_read(names, defined_name(name), /*of_built_in=*/true);
  record_read_of_plain_name(names, name.data());
}

void ActionChain::record_read_of_plain_name(NameTable& names, const char* name) {
  if (const char* plain = skip_font_prefix(name); plain != name) {
    record_read(names, defined_name(plain), /*of_built_in=*/true);
  }
}

void ActionChain::set_earlier_read(ReadLink read, ReadLink earlier) {
  if (read.is_bare()) {
    read.bare()->set_next(earlier);
  } else if (read.of_built_in()) {
    built_in_read(read)->value.set_next(earlier);
  } else {
    read_in_view(read)->value.next = earlier;
  }
}

Name* ActionChain::record_read(NameTable& names, std::string_view text, bool of_built_in) {
  // A step that runs again reads what it read before, and most read few names. The search is
  // short, so that a step that reads many does not pay for each read with all the others.
  constexpr int kRecentReads = 8;
  ReadLink read_of_built_in;  // Of `text`, which a read in the view joins.
  ReadLink read = reads_;
  for (int i = 0; i < kRecentReads && read; ++i, read = earlier_read(read)) {
    if (read.in_view()) [[likely]] {
      Name* const name = read_in_view(read)->value.name;
      if (of_built_in || !same_text(name->text(), text)) continue;
      names.touch(name);
      return name;
    }
    BuiltInRead& entry = read.is_bare() ? *read.bare() : built_in_read(read)->value;
    if (!same_text(entry.name->text(), text)) continue;
    if (of_built_in || entry.also_in_view()) {
      names.touch(entry.name);
      return entry.name;
    }
    if (!read_of_built_in) read_of_built_in = read;
  }
  IovAllocator* const alloc = names.allocator();
  // Only when this step has no entry among the readers in the view, as all its reads show.
  if (read_of_built_in && !read) {
    if (read_of_built_in.is_bare()) {
      BuiltInRead& bare = *read_of_built_in.bare();
      Name::BuiltInReaders& readers = names.built_in_readers(bare.name);
      names.touch(bare.name);
      // The readers in the view of a name that has them among its entries are found there, and so
      // are those of a name that is defined anywhere, for its definitions send waves through
      // them: only a name that is built in and nothing else keeps such reads bare.
      if (readers.in_view == 0 && !readers.entries_in_view && bare.name->definitions.empty()) {
        bare.add_read_in_view();
        ++readers.bare_in_view;
        return bare.name;
      }
      // All the step's reads were searched, and this was the only one of the name.
      read_of_built_in = give_entry(names, read_of_built_in, /*may_have_entry=*/false);
    }
    BuiltInRead& entry = built_in_read(read_of_built_in)->value;
    if (!entry.also_in_view()) {
      entry.add_read_in_view();
      ++entry.name->built_in_readers->in_view;
    }
    names.touch(entry.name);
    return entry.name;
  }
  Name* name = names.intern(text);
  // A step whose reads were all searched above has no entry there; one with more may have.
  if (of_built_in) {
    // A name that other steps have read in the view as well as asked about is built in, and this
    // step will most likely read it in the view too: it takes an entry at once, which that read
    // then joins, rather than a bare record that it would replace.
    const Name::BuiltInReaders* const known = name->built_in_readers;
    const bool likely_joined = known != nullptr && (known->in_view != 0 || known->entries_in_view);
    if (!read && !likely_joined) {
      reads_ = ReadLink(gc_new<BuiltInRead>(alloc, name, reads_));
      ++name->bare_built_in_reads;
      return name;
    }
    Name::BuiltInReaders& readers = names.built_in_readers(name);
    if (read && readers.find(this) != nullptr) return name;
    reads_ = ReadLink(readers.insert(alloc, this, BuiltInRead(name, reads_)), true);
  } else {
    const Dependant self{position(), this};
    if (read && name->dependants.find(self) != nullptr) return name;
    reads_ = ReadLink(name->dependants.insert(alloc, self, Read{name, site_, reads_}), false);
  }
  return name;
}

Name* const* ActionChain::input_names(IovAllocator* alloc, const NameTable& names,
                                      const sCons* inputs, int& count) {
  if (kept_ == nullptr) {
    // A first run: the names of many inputs come in the same block.
    const int length = list_length(inputs);
    const int tail = length > Kept::kFewNames ? length : 0;
    void* const block = gc_allocate(alloc, sizeof(Kept) + tail * sizeof(Name*));
    kept_ = new (block) Kept;
    if (tail > 0) {
      kept_->many_names = reinterpret_cast<Name**>(kept_ + 1);
      std::fill_n(kept_->many_names, tail, nullptr);
    }
    kept_->input_count = length;
    kept_->has_input_names = true;
  }
  Kept& kept = *kept_;
  const bool same_list = inputs == kept.inputs && kept.has_input_names;
  if (!same_list) {
    const int length = list_length(inputs);
    if (!kept.has_input_names || length != kept.input_count) {
      if (length <= std::ssize(kept.few_names)) {
        kept.few_names = {};
      } else {
        kept.many_names = gc_array<Name*>(alloc, length);
      }
      kept.input_count = length;
      kept.has_input_names = true;
    }
    kept.inputs = action_->keeps_inputs() ? inputs : nullptr;
  }
  count = kept.input_count;
  Name** const names_of_inputs = kept.input_names();
  // A name that was unknown, or has been forgotten since, may be known now.
  const auto is_current = [](const Name* name) { return name != nullptr && !name->pruned; };
  if (same_list && std::all_of(names_of_inputs, names_of_inputs + count, is_current)) {
    return names_of_inputs;
  }
  Name** entry = names_of_inputs;
  for (const sCons* input = inputs; input != nullptr; input = input->_tl, ++entry) {
    const std::string_view text = defined_name(looked_up_name(input->_hd));
    if (!is_current(*entry) || !same_text((*entry)->text(), text)) *entry = names.find(text);
  }
  return names_of_inputs;
}

bool ActionChain::invalidate(NameTable& names) {
  ActionChain* const head = this->head();
  if (head->is_computing()) {
    head->state_ = State::kSuperseded;
    doubtful_ = true;
    return false;
  }
  head->state_ = State::kOutOfDate;
  return drop_outcome(names);
}

bool ActionChain::drop_outcome(NameTable& names) {
  const bool releases = follow_up_ != nullptr;
  if (releases) std::exchange(follow_up_, nullptr)->release(names);
  head()->value_ = nullptr;
  doubtful_ = false;
  return releases;
}

void ActionChain::replace_action(NameTable& names, Action* action) {
  release(names);
  action_ = action;
  value_ = nullptr;
  inquiry_ = 0;
  state_ = State::kOutOfDate;
  doubtful_ = false;
  kept_ = nullptr;
}

void ActionChain::release(NameTable& names) {
  for (ActionChain* chain = this; chain != nullptr; chain = std::exchange(chain->follow_up_, {})) {
    for (ReadLink read = std::exchange(chain->reads_, {}); read;) {
      const ReadLink earlier = earlier_read(read);
      Name* name;
      if (read.is_bare()) {
        name = read.bare()->name;
        --name->bare_built_in_reads;
        if (read.bare()->also_in_view()) --name->built_in_readers->bare_in_view;
      } else if (read.of_built_in()) {
        auto* const node = built_in_read(read);
        name = node->value.name;
        if (node->value.also_in_view()) --name->built_in_readers->in_view;
        name->built_in_readers->erase(node);
      } else {
        auto* const node = read_in_view(read);
        name = node->value.name;
        name->dependants.erase(node);
      }
      names.prune(name);
      read = earlier;
    }
  }
}

// The bare record `read` of this step gives its place in the step's list to an entry among the
// readers of its name's built-in variable, or leaves the list to one that the step has already,
// which only a step with many reads may have. Returns the link to that entry.
ReadLink ActionChain::give_entry(NameTable& names, ReadLink read, bool may_have_entry) {
  const BuiltInRead bare = *read.bare();
  Name* const name = bare.name;
  Name::BuiltInReaders& readers = names.built_in_readers(name);
  --name->bare_built_in_reads;
  if (bare.also_in_view()) --readers.bare_in_view;
  Name::BuiltInReaders::Node* node = may_have_entry ? readers.find(this) : nullptr;
  ReadLink replacement = bare.next();
  if (node == nullptr) {
    node = readers.insert(names.allocator(), this, BuiltInRead(name, bare.next()));
    replacement = ReadLink(node, true);
  }
  if (bare.also_in_view() && !node->value.also_in_view()) {
    node->value.add_read_in_view();
    ++readers.in_view;
  }
  if (reads_ == read) {
    reads_ = replacement;
  } else {
    ReadLink later = reads_;
    while (earlier_read(later) != read) later = earlier_read(later);
    set_earlier_read(later, replacement);
  }
  return ReadLink(node, true);
}

template <class Visit>
void ActionChain::for_each_step(const TracedVector<Site*>& sites, Visit visit) {
  for (const Site* site : sites) {
    for (ActionChain* posted = site->first; posted != nullptr; posted = posted->next_posted()) {
      for (ActionChain* step = posted; step != nullptr; step = step->follow_up_) visit(*step);
    }
  }
}

void ActionChain::add_bare_readers(const TracedVector<Site*>& sites, const Name* name,
                                   bool in_view_only, std::vector<ActionChain*>& chains) {
  for_each_step(sites, [&](ActionChain& step) {
    for (ReadLink read = step.reads_; read; read = earlier_read(read)) {
      if (read.is_bare() && read.bare()->name == name &&
          (!in_view_only || read.bare()->also_in_view())) {
        chains.push_back(&step);
      }
    }
  });
}

void ActionChain::give_entries_to_bare_reads_in_view(const TracedVector<Site*>& sites,
                                                     NameTable& names, const Name* name) {
  // A name with such reads has a block for its readers of the built-in variable.
  name->built_in_readers->entries_in_view = true;
  for_each_step(sites, [&](ActionChain& step) {
    for (ReadLink read = step.reads_; read;) {
      const bool moves = read.is_bare() && read.bare()->name == name && read.bare()->also_in_view();
      const ReadLink next = earlier_read(read);
      if (moves) step.give_entry(names, read, /*may_have_entry=*/true);
      read = next;
    }
  });
}

ActionChain* ActionChain::resumption() {
  ActionChain* chain = this;
  while (chain->follow_up_ != nullptr && !chain->doubtful_) chain = chain->follow_up_;
  return chain;
}

}  // namespace rekon
