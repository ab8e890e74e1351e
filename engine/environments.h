// Small environments, from which the view of a computation is put together. They are made in
// collector memory and never deleted.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/action.h"
#include "interfaces/collector.h"

namespace rekon {

class ActionChainTable;

// An environment of the engine's own, which may also be asked with the length of the name known:
// one lookup passes through several of these, and each would measure the text again.
class SizedEnvironment : public Environment {
 public:
  sAnyval* lookup(const char* name) final { return lookup_sized(name); }
  // `name` is followed by a null, as the text of the other lookup is.
  virtual sAnyval* lookup_sized(std::string_view name) = 0;
};

// Asks `env`, with the length of `name` where `sized`, which is `env` or null, takes it.
inline sAnyval* lookup_sized(Environment* env, SizedEnvironment* sized, std::string_view name) {
  return sized != nullptr ? sized->lookup_sized(name) : env->lookup(name.data());
}

inline sAnyval* lookup(Environment* env, std::string_view name) {
  return env->lookup(std::string(name).c_str());
}

// Asks `second`, and `first` only when that has no answer.
Environment* make_env_chain(IovAllocator* alloc, Environment* first, Environment* second);

// The definitions above `position`, and for a name without one what `otherwise`, if given,
// answers. A region's view is one of these: a single object, where a chain would take two, and a
// call more for each lookup.
class PositionalEnv final : public Environment {
 public:
  PositionalEnv(ActionChainTable* table, Position* position, Environment* otherwise)
      : table_(table), position_(position), otherwise_(otherwise) {}

  sAnyval* lookup(const char* name) override;

 private:
  ActionChainTable* table_;
  Position* position_;
  Environment* otherwise_;
};

Environment* make_positional_env(IovAllocator* alloc, ActionChainTable* table, Position* position,
                                 Environment* otherwise = nullptr);

// What is visible above the first region. A name is looked up among the definitions down to the
// position that `*anchor` holds at the time of the lookup, its own included (none while that is
// null), and then in `built_in`; failing both, the same is done for the name without its font
// prefix, and failing that, `symbolic` answers. One object does it all, without a call for each
// step: every region looks up its operators here.
Environment* make_built_ins_env(IovAllocator* alloc, ActionChainTable* table,
                                Position* const* anchor, Environment* built_in,
                                Environment* symbolic);

// Answers a name used in symbolic mode with the identifier of the plain name.
Environment* make_symbolic_env(IovAllocator* alloc);

// Takes a name in function position as the name itself.
Environment* make_unmangling_env(IovAllocator* alloc, Environment* inner);

// Tries a name that is not bound once more without its font prefix.
Environment* make_font_stripping_env(IovAllocator* alloc, Environment* inner);

// Admits only the names in `allowed`, which must outlive it.
Environment* make_restricted_env(IovAllocator* alloc, std::span<const std::string_view> allowed,
                                 Environment* inner);

// Hides the names whose values `filter` does not accept.
using Filter = bool (*)(const sAnyval* value);
Environment* make_filtering_env(IovAllocator* alloc, Environment* inner, Filter filter);

inline bool FilterOutRanges(const sAnyval* value) { return value != nullptr && value->type != Rng; }

}  // namespace rekon
