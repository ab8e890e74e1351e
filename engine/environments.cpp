/*
 * Each class here answers a name by altering the name, the value or the choice of whom to ask, and
 * null stands for "not bound". Lookups thus nest: an outer environment calls the one it wraps and
 * decides by a null answer whether to try elsewhere. BuiltInsEnv and PositionalEnv read the
 * worksheet's definitions from the ActionChainTable, while SymbolicEnv makes its answer on the
 * spot. They hold plain pointers to one another, and the functions at the end allocate them
 * through gc_new.
 */
#include "engine/environments.h"

#include <algorithm>

#include "engine/action_chain_table.h"
#include "engine/marks.h"
#include "platform/values/constructors.h"
#include "support/font_prefix.h"

namespace rekon {
namespace {

class EnvChain final : public Environment {
 public:
  EnvChain(Environment* first, Environment* second) : first_(first), second_(second) {}

  sAnyval* lookup(const char* name) override {
    sAnyval* value = second_->lookup(name);
    return value != nullptr ? value : first_->lookup(name);
  }

 private:
  Environment* first_;
  Environment* second_;
};

class BuiltInsEnv final : public SizedEnvironment {
 public:
  // Made once for an engine, so what is built in is asked how it takes a name just once.
  BuiltInsEnv(ActionChainTable* table, Position* const* anchor, Environment* built_in,
              Environment* symbolic)
      : table_(table),
        anchor_(anchor),
        built_in_(built_in),
        sized_built_in_(dynamic_cast<SizedEnvironment*>(built_in)),
        symbolic_(symbolic) {}

  sAnyval* lookup_sized(std::string_view name) override {
    sAnyval* value = known(name);
    if (value == nullptr) {
      const char* plain = skip_font_prefix(name.data());
      // Only the front is cut off, so the shorter view still ends at the null that lookup_sized
      // relies on when it passes on `name.data()`.
      if (plain != name.data()) value = known(name.substr(plain - name.data()));
    }
    // The symbolic environment gets the whole name, font prefix included.
    return value != nullptr ? value : symbolic_->lookup(name.data());
  }

 private:
  sAnyval* known(std::string_view name) {
    // A definition in the worksheet hides what is built in. The table is asked for the form that
    // defined_name gives, `built_in_` for the name as it came. `*anchor_` is read anew each time,
    // so moving the anchor needs no new environment.
    sAnyval* value = table_->value_of_name(defined_name(name), *anchor_);
    return value != nullptr ? value : rekon::lookup_sized(built_in_, sized_built_in_, name);
  }

  ActionChainTable* table_;
  Position* const* anchor_;
  Environment* built_in_;
  SizedEnvironment* sized_built_in_;  // The same, when it takes the length of a name.
  Environment* symbolic_;
};

class SymbolicEnv final : public Environment {
 public:
  explicit SymbolicEnv(IovAllocator* alloc) : alloc_(alloc) {}

  // No binding is consulted: for the text "x" followed by `s_suffix`, the answer is a new
  // identifier x, not the value of x.
  sAnyval* lookup(const char* name) override {
    const std::string_view symbol = defined_name(name);
    if (!ends_with_suffix(symbol, s_suffix)) return nullptr;
    return aIdentifier::mk(alloc_, without_suffix(symbol, s_suffix));
  }

 private:
  IovAllocator* alloc_;
};

class UnmanglingEnv final : public Environment {
 public:
  explicit UnmanglingEnv(Environment* inner) : inner_(inner) {}

  // The qualified call reaches the free function, which the member of the same name would hide.
  // That one copies the view to end it with a null, and the copy lasts only for this call.
  sAnyval* lookup(const char* name) override { return rekon::lookup(inner_, defined_name(name)); }

 private:
  Environment* inner_;
};

class FontStrippingEnv final : public Environment {
 public:
  explicit FontStrippingEnv(Environment* inner) : inner_(inner) {}

  sAnyval* lookup(const char* name) override {
    sAnyval* value = inner_->lookup(name);
    const char* plain = value == nullptr ? skip_font_prefix(name) : name;
    // The pointers differ only if the first search failed and a prefix was skipped, so a name
    // without a prefix is not searched for twice.
    return plain != name ? inner_->lookup(plain) : value;
  }

 private:
  Environment* inner_;
};

class RestrictedEnv final : public Environment {
 public:
  RestrictedEnv(std::span<const std::string_view> allowed, Environment* inner)
      : allowed_(allowed), inner_(inner) {}

  sAnyval* lookup(const char* name) override {
    // Compares the texts, not the addresses. A prefixed name passes only if it is listed with its
    // prefix.
    return std::ranges::find(allowed_, name) != allowed_.end() ? inner_->lookup(name) : nullptr;
  }

 private:
  std::span<const std::string_view> allowed_;
  Environment* inner_;
};

class FilteringEnv final : public Environment {
 public:
  FilteringEnv(Environment* inner, Filter filter) : inner_(inner), filter_(filter) {}

  sAnyval* lookup(const char* name) override {
    sAnyval* value = inner_->lookup(name);
    // The filter is also called with null for an unbound name, so it must accept that. A refused
    // value looks unbound, and an EnvChain that asks this one as its second goes on to its first.
    return filter_(value) ? value : nullptr;
  }

 private:
  Environment* inner_;
  Filter filter_;
};

}  // namespace

sAnyval* PositionalEnv::lookup(const char* name) {
  // Starting from the previous position keeps a region from seeing its own definitions, whereas
  // BuiltInsEnv includes those at its anchor.
  sAnyval* value = table_->value_of_name(defined_name(name), position_->Previous());
  return value != nullptr || otherwise_ == nullptr ? value : otherwise_->lookup(name);
}

Environment* make_env_chain(IovAllocator* alloc, Environment* first, Environment* second) {
  return gc_new<EnvChain>(alloc, first, second);
}

Environment* make_positional_env(IovAllocator* alloc, ActionChainTable* table, Position* position,
                                 Environment* otherwise) {
  return gc_new<PositionalEnv>(alloc, table, position, otherwise);
}

Environment* make_built_ins_env(IovAllocator* alloc, ActionChainTable* table,
                                Position* const* anchor, Environment* built_in,
                                Environment* symbolic) {
  // The address of the anchor is kept, so the caller's variable must outlive the environment.
  return gc_new<BuiltInsEnv>(alloc, table, anchor, built_in, symbolic);
}

// The first `alloc` provides the object's own memory; the second is kept for the identifiers that
// lookups make.
Environment* make_symbolic_env(IovAllocator* alloc) { return gc_new<SymbolicEnv>(alloc, alloc); }

Environment* make_unmangling_env(IovAllocator* alloc, Environment* inner) {
  return gc_new<UnmanglingEnv>(alloc, inner);
}

Environment* make_font_stripping_env(IovAllocator* alloc, Environment* inner) {
  return gc_new<FontStrippingEnv>(alloc, inner);
}

Environment* make_restricted_env(IovAllocator* alloc, std::span<const std::string_view> allowed,
                                 Environment* inner) {
  return gc_new<RestrictedEnv>(alloc, allowed, inner);
}

Environment* make_filtering_env(IovAllocator* alloc, Environment* inner, Filter filter) {
  return gc_new<FilteringEnv>(alloc, inner, filter);
}

}  // namespace rekon
