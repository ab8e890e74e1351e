#include "engine/dependency_graph.h"

#include "platform/values/allocation.h"

namespace rekon {

Name* NameTable::find(std::string_view text) const {
  const auto found = names_.find(text);
  return found != names_.end() ? found->second : nullptr;
}

Name* NameTable::intern(std::string_view text) {
  if (Name* known = find(text)) return known;
  char* copy = gc_array<char>(alloc_, text.size() + 1);
  text.copy(copy, text.size());
  auto* name = gc_new<Name>(alloc_, alloc_, std::string_view(copy, text.size()));
  names_.emplace(name->text, name);
  return name;
}

void NameTable::prune(const Name* name) {
  if (name->definitions.empty() && name->dependants.empty()) names_.erase(name->text);
}

const PositionMap<Definition>::Node* NameTable::definition(std::string_view text,
                                                           Position* position) const {
  const Name* name = position != nullptr ? find(text) : nullptr;
  return name != nullptr ? name->definitions.floor(position) : nullptr;
}

}  // namespace rekon
