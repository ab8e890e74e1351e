#include "engine/environments.h"

#include <algorithm>

#include "engine/action_chain_table.h"
#include "engine/marks.h"
#include "platform/values/constructors.h"
#include "support/font_prefix.h"

namespace rekon {
namespace {

// The environment whose lookup is `answer`, which may capture pointers but must own nothing.
template <class Answer>
Environment* make_env(IovAllocator* alloc, Answer answer) {
  static_assert(std::is_trivially_destructible_v<Answer>);
  struct Env final : Environment {
    explicit Env(Answer answer) : answer(answer) {}
    sAnyval* lookup(const char* name) override { return answer(name); }

    Answer answer;
  };
  return gc_new<Env>(alloc, answer);
}

}  // namespace

Environment* make_env_chain(IovAllocator* alloc, Environment* first, Environment* second) {
  return make_env(alloc, [=](const char* name) {
    sAnyval* value = second->lookup(name);
    return value != nullptr ? value : first->lookup(name);
  });
}

Environment* make_positional_env(IovAllocator* alloc, ActionChainTable* table, Position* position) {
  return make_env(alloc, [=](const char* name) {
    return table->value_of_name(defined_name(name), position->Previous());
  });
}

Environment* make_anchored_env(IovAllocator* alloc, ActionChainTable* table,
                               Position* const* anchor) {
  return make_env(
      alloc, [=](const char* name) { return table->value_of_name(defined_name(name), *anchor); });
}

Environment* make_symbolic_env(IovAllocator* alloc) {
  return make_env(alloc, [=](const char* marked) -> sAnyval* {
    const std::string_view name = defined_name(marked);
    if (!name.ends_with(s_suffix)) return nullptr;
    return aIdentifier::mk(alloc, without_suffix(name, s_suffix));
  });
}

Environment* make_unmangling_env(IovAllocator* alloc, Environment* inner) {
  return make_env(alloc, [=](const char* name) { return lookup(inner, defined_name(name)); });
}

Environment* make_font_stripping_env(IovAllocator* alloc, Environment* inner) {
  return make_env(alloc, [=](const char* name) {
    sAnyval* value = inner->lookup(name);
    const char* plain = value == nullptr ? skip_font_prefix(name) : name;
    return plain != name ? inner->lookup(plain) : value;
  });
}

Environment* make_restricted_env(IovAllocator* alloc, std::span<const std::string_view> allowed,
                                 Environment* inner) {
  return make_env(alloc, [=](const char* name) {
    return std::ranges::find(allowed, name) != allowed.end() ? inner->lookup(name) : nullptr;
  });
}

Environment* make_filtering_env(IovAllocator* alloc, Environment* inner, Filter filter) {
  return make_env(alloc, [=](const char* name) {
    sAnyval* value = inner->lookup(name);
    return filter(value) ? value : nullptr;
  });
}

}  // namespace rekon
