#include "engine/dependency_graph.h"

#include "platform/values/allocation.h"

namespace rekon {

Name* NameTable::find(std::string_view text) const {
  if (recent_ != nullptr && recent_->text == text) return recent_;
  const auto found = names_.find(text);
  if (found == names_.end()) return nullptr;
  return recent_ = found->second;
}

Name* NameTable::intern(std::string_view text) {
  if (Name* known = find(text)) return known;
  char* copy = gc_array<char>(alloc_, text.size() + 1);
  text.copy(copy, text.size());
  auto* name = gc_new<Name>(alloc_, alloc_, std::string_view(copy, text.size()));
  names_.emplace(name->text, name);
  return name;
}

void NameTable::prune(Name* name) {
  if (name->pruned || !name->definitions.empty() || !name->dependants.empty()) return;
  names_.erase(name->text);
  name->pruned = true;
  if (recent_ == name) recent_ = nullptr;
}

const PositionMap<Definition>::Node* NameTable::definition(std::string_view text,
                                                           Position* position) const {
  const Name* name = position != nullptr ? find(text) : nullptr;
  return name != nullptr ? name->definitions.floor(position) : nullptr;
}

}  // namespace rekon
