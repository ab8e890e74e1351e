// One step of posted work, with what it read and what came of it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/dependency_graph.h"

namespace rekon {

// A step ends in a value or in a follow-up, which is a chain again. The posted chain is the head of
// that sequence, and the value of the sequence is the value of its last chain. An edit reaches only
// the steps that read the name, so new values alone repeat the evaluation but not the compilation.
class ActionChain {
 public:
  // `head` is null for the posted chain itself.
  ActionChain(Site* site, Action* action, ActionChain* head = nullptr)
      : site_(site), action_(action), head_or_next_(head) {}

  Site* site() const { return site_; }
  Position* position() const { return site_->position; }

  // Of a posted chain, the one posted after it at its site, or null. The site's list of them runs
  // through the chains themselves.
  ActionChain* next_posted() const { return is_follow_up() ? nullptr : head_or_next_; }
  void set_next_posted(ActionChain* next) { head_or_next_ = next; }

  // `env`, with every lookup recorded as a dependency of this step in the table of names that the
  // site knows. The last two are kept: a step looks its names up in the view from its position,
  // and its code in what is built in.
  Environment* tracking_env(IovAllocator* alloc, Environment* env);
  // The same as a value, for an evaluator. It is kept with the environment, since nothing changes
  // a value that stands for an environment.
  sAnyval* tracking_env_value(IovAllocator* alloc, Environment* env);

  // Makes this step a reader of the built-in variable `name` alone: a definition of that name in
  // the worksheet does not reach it, but defining or removing the built-in variable does. The text
  // of `name` is followed by a null.
  void record_built_in_read(NameTable& names, std::string_view name);

  // Drops what came of this step, but not what it read. A sequence that is being computed goes on
  // to its end, and its result is not kept. True when that released a follow-up.
  bool invalidate(NameTable& names);

  // Makes this posted chain one of `action`, as if it had just been posted, in the same place.
  void replace_action(NameTable& names, Action* action);

  // Withdraws this chain and its follow-ups from the graph, for good.
  void release(NameTable& names);

  // Adds to `chains` every step posted at `sites` that keeps a bare read of the built-in variable
  // of `name`, or with `in_view_only` one that also stands for a read in the view, once for each
  // such read.
  static void add_bare_readers(const TracedVector<Site*>& sites, const Name* name,
                               bool in_view_only, std::vector<ActionChain*>& chains);
  // Gives each bare read of `name` that also stands for a read in the view an entry among the
  // readers of its built-in variable, in its place in the list of its step. This takes memory from
  // the collector, so it is not done in the middle of a wave.
  static void give_entries_to_bare_reads_in_view(const TracedVector<Site*>& sites, NameTable& names,
                                                 const Name* name);

  // A chain for `action`, which follows a step of `head`'s sequence. It is run as soon as it is
  // made, so what its runs keep comes in the same block, and a run finds it beside the chain.
  static ActionChain* make_follow_up(IovAllocator* alloc, Site* site, Action* action,
                                     ActionChain* head);

 private:
  friend class Scheduler;

  // Records each lookup in `inner` as a read of this chain's.
  class DepTrackingEnv final : public Environment {
   public:
    DepTrackingEnv(ActionChain* chain, Environment* inner) : chain_(chain), inner_(inner) {}

    sAnyval* lookup(const char* name) override;
    const Environment* inner() const { return inner_; }
    sAnyval* value(IovAllocator* alloc) { return value_ != nullptr ? value_ : make_value(alloc); }

   private:
    sAnyval* make_value(IovAllocator* alloc);

    ActionChain* chain_;
    Environment* inner_;
    sAnyval* value_ = nullptr;  // Made when first asked for.
  };

  // Of a whole sequence.
  enum class State : std::uint8_t {
    kOutOfDate,
    kComputing,
    kSuperseded,   // Still computing, from inputs that have changed since.
    kProvisional,  // Its value is good only for the inquiry that caused it.
    kMemoised,
  };

  static Name::Dependants::Node* read_in_view(ReadLink read) {
    return static_cast<Name::Dependants::Node*>(read.entry());
  }
  static Name::BuiltInReaders::Node* built_in_read(ReadLink read) {
    return static_cast<Name::BuiltInReaders::Node*>(read.entry());
  }
  static ReadLink earlier_read(ReadLink read) {
    if (read.in_view()) return read_in_view(read)->value.next;
    return read.is_bare() ? read.bare()->next() : built_in_read(read)->value.next();
  }
  static void set_earlier_read(ReadLink read, ReadLink earlier);
  ReadLink give_entry(NameTable& names, ReadLink read, bool may_have_entry);
  // Calls `visit` with each step of every chain posted at `sites`, in the order of the sites.
  template <class Visit>
  static void for_each_step(const TracedVector<Site*>& sites, Visit visit);
  DepTrackingEnv* tracker(IovAllocator* alloc, Environment* env);
  DepTrackingEnv* new_tracker(IovAllocator* alloc, Environment* env);

  bool is_computing() const { return state_ == State::kComputing || state_ == State::kSuperseded; }
  // Of the name `text`, or with `of_built_in` of its built-in variable alone. Returns the name,
  // which becomes the first that `names` tries.
  Name* record_read(NameTable& names, std::string_view text, bool of_built_in = false);
  // A name with a font prefix also reads the built-in variable of its plain name.
  void record_read_of_plain_name(NameTable& names, const char* name);
  // The names of `inputs`, which the action has just given: null for one that is not known. The
  // count goes to `count`.
  Name* const* input_names(IovAllocator* alloc, const NameTable& names, const sCons* inputs,
                           int& count);
  // What the action gives as its inputs.
  const sCons* action_inputs() const;
  bool drop_outcome(NameTable& names);
  // The first step of this sequence that has no outcome to be trusted, or else its last.
  ActionChain* resumption();

  bool is_follow_up() const { return value_room_ != ValueRoom::kNone; }
  ActionChain* head() { return is_follow_up() ? head_or_next_ : this; }

  Site* site_;
  Action* action_;
  // A follow-up's posted chain. A posted chain is its own, and has the next posted chain here.
  ActionChain* head_or_next_;
  // What a run leaves for the next. A posted chain has a block of its own for it, made at its
  // first run: posted chains are many, and most never run, and most that run get a follow-up,
  // which drops it. A follow-up has it in its own block.
  struct Kept {
    std::array<DepTrackingEnv*, 2> trackers = {};
    // Found at the first run, and checked at each: an action gives the same inputs every time,
    // and mostly the very same list. That list is known by its address, when the action keeps it;
    // a list made afresh for each run is not kept here, for nothing would know it again.
    const sCons* inputs = nullptr;
    int input_count = 0;
    bool latest_tracker = false;          // The index of the one made last.
    std::uint8_t trackers_made_here = 0;  // In the room of a follow-up's block.
    bool has_input_names = false;
    // The names of the inputs lie here when they fit, and in a block of their own otherwise.
    static constexpr int kFewNames = 2;
    union {
      std::array<Name*, kFewNames> few_names = {};
      Name** many_names;
    };
    Name** input_names() {
      return input_count <= std::ssize(few_names) ? few_names.data() : many_names;
    }
  };
  struct FollowUp;
  Kept& kept(IovAllocator* alloc);
  // Room for a tracker in this chain's own block, or null.
  std::byte* room_for_tracker();

  ReadLink reads_;  // The latest first, linked through their values.
  Kept* kept_ = nullptr;
  ActionChain* follow_up_ = nullptr;
  sAnyval* value_ = nullptr;         // Of the whole sequence, in the head.
  std::uint32_t inquiry_ = 0;        // In the head: whose provisional value it is.
  State state_ = State::kOutOfDate;  // In the head.
  bool doubtful_ = false;            // This step must run again, although it may have a follow-up.
  // Whether this chain was made by make_follow_up, with room in its block for a tracker's value,
  // and whether that room has been taken.
  enum class ValueRoom : std::uint8_t { kNone, kFree, kTaken } value_room_ = ValueRoom::kNone;
};

// Every run of a step asks for its trackers, which its first run made: they are found without a
// call.
inline ActionChain::DepTrackingEnv* ActionChain::tracker(IovAllocator* alloc, Environment* env) {
  if (kept_ != nullptr) {
    for (DepTrackingEnv* tracker : kept_->trackers) {
      if (tracker != nullptr && tracker->inner() == env) return tracker;
    }
  }
  return new_tracker(alloc, env);
}

// An action that keeps its inputs gives the very list every time, which the last run of this step
// kept: the action, which lies far from the step, is not read for it. Only a new action, which
// comes with no such list, is asked.
inline const sCons* ActionChain::action_inputs() const {
  return kept_ != nullptr && kept_->inputs != nullptr ? kept_->inputs : action_->inputs();
}

inline Environment* ActionChain::tracking_env(IovAllocator* alloc, Environment* env) {
  return tracker(alloc, env);
}

inline sAnyval* ActionChain::tracking_env_value(IovAllocator* alloc, Environment* env) {
  return tracker(alloc, env)->value(alloc);
}

}  // namespace rekon
