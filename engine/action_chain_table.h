// The incremental core: actions posted at positions, computed on demand and memoised.
#pragma once

#include <span>

#include "engine/scheduler.h"

namespace rekon {

// Every name that a step looks up is a dependency of that step. Adding or removing a definition
// invalidates exactly the steps that it reaches, and computes nothing. The table keeps alive all
// that is posted in it.
class ActionChainTable : public Traceable {
 public:
  explicit ActionChainTable(IovAllocator* alloc) : alloc_(alloc) {}

  // Posts `action` before or behind what is already posted at `position`.
  void add(Position* position, Action* action, bool front);

  struct Posting {
    Action* action;
    bool front;
  };
  // Does as remove and then add for each posting, with the same events. When the new actions
  // define the names that the old ones did, in the same places, the chains stay and take them.
  void replace(Position* position, std::span<const Posting> postings);
  // Removes all that is posted there. Nothing may be being computed. The position itself is not
  // told.
  void remove(Position* position);
  // Tells the last position first.
  void invalidate_all();

  // The value of the first action at `position`, or the text "-PLACEHOLDER" when there is none.
  sAnyval* value_at(Position* position);
  // The same, but null in place of computing.
  sAnyval* cached_value_at(Position* position);

  // These see the definition at or nearest before `position`, and answer null without one.
  sAnyval* value_of_name(std::string_view name, Position* position);
  Position* definition_position(std::string_view name, Position* position) const;

  // `env`, with its lookups recorded for the step that is running, if one is.
  Environment* tracking_env(Environment* env);
  // The same as a value, for an evaluator.
  sAnyval* tracking_env_value(Environment* env);
  // `env`, each lookup in which makes the step that is running at that time, if one is, a reader
  // of the built-in variable of that name alone.
  Environment* built_in_tracking_env(Environment* env);

  Scheduler::Inquiry inquire() { return Scheduler::Inquiry(scheduler_); }

 private:
  class BuiltInTrackingEnv;

  void post(Position* position, Action* action, bool front, std::byte* room, std::size_t place = 0);
  bool replace_in_place(Site& site, std::span<const Posting> postings);
  ActionChain* first_chain(Position* position) const;
  void invalidate_dependants(const Name* name, Position* origin);

  IovAllocator* alloc_;
  // Every site, which keeps them alive; in no order, as their positions give that.
  TracedVector<Site*> sites_;
  NameTable names_{alloc_};
  Scheduler scheduler_{alloc_, names_};
  std::uint64_t latest_wave_ = 0;
};

}  // namespace rekon
