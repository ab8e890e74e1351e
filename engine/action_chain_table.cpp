#include "engine/action_chain_table.h"

#include <algorithm>
#include <vector>

#include "engine/environments.h"
#include "engine/wave.h"
#include "platform/values/constructors.h"
#include "platform/values/names.h"
#include "support/list.h"

namespace rekon {

void ActionChainTable::add(Position* position, Action* action, bool front) {
  post(position, action, front, nullptr);
}

static_assert(sizeof(Site) % alignof(ActionChain) == 0, "the chains follow a site in its block");

// With `room`, a block that a fresh site takes, and the chain too, which takes the place after the
// site and those of the chains before it.
void ActionChainTable::post(Position* position, Action* action, bool front, std::byte* room,
                            std::size_t place) {
  const bool known = position->posted != nullptr;
  Site* site = known             ? position->posted
               : room != nullptr ? new (room) Site{position, &names_}
                                 : gc_new<Site>(alloc_, position, &names_);
  auto* chain = room != nullptr ? new (room + sizeof(Site) + place * sizeof(ActionChain))
                                      ActionChain(site, action)
                                : gc_new<ActionChain>(alloc_, site, action);
  if (front || site->first == nullptr) {
    chain->set_next_posted(site->first);
    site->first = chain;
  } else {
    ActionChain* last = site->first;
    while (last->next_posted() != nullptr) last = last->next_posted();
    last->set_next_posted(chain);
  }
  if (!known) {
    site->index = sites_.size();
    sites_.push_back(site);
    position->posted = site;
  }

  // The names of a later posting go before those of the earlier ones.
  int index = 0;
  const auto define = [&](std::string_view text) {
    Name* name = names_.intern(text);
    site->insert_name(alloc_, index, name);
    name->definitions.insert(alloc_, position, {chain, index++});
    invalidate_dependants(name, position);
  };
  if (action->visit_defined_names(define)) return;
  for (const sAnyval* identifier : elements(action->defined_names())) {
    define(as<sIdentifier>(identifier)->name());
  }
}

void ActionChainTable::remove(Position* position) {
  const Site* site = position->posted;
  if (site == nullptr) return;
  site->for_each_name([&](Name* name) {
    if (auto* definition = name->definitions.find(position)) {
      name->definitions.erase(definition);
      invalidate_dependants(name, position);
      names_.prune(name);
    }
  });
  for (ActionChain* chain = site->first; chain != nullptr; chain = chain->next_posted()) {
    chain->release(names_);
  }
  Site* const moved = sites_.back();
  moved->index = site->index;
  sites_[moved->index] = moved;
  sites_.pop_back();
  position->posted = nullptr;
}

void ActionChainTable::replace(Position* position, std::span<const Posting> postings) {
  if (position->posted != nullptr && replace_in_place(*position->posted, postings)) return;
  remove(position);
  if (postings.empty()) return;
  // The site and its chains come and go together, so they share one block: a definition posts two
  // chains, and every one of them would otherwise be an object of its own for the collector.
  auto* room = static_cast<std::byte*>(
      gc_allocate(alloc_, sizeof(Site) + postings.size() * sizeof(ActionChain)));
  for (std::size_t place = 0; place < postings.size(); ++place) {
    post(position, postings[place].action, postings[place].front, room, place);
  }
}

// Without the walks of a second wave where they would meet what the first met. A built-in
// variable's readers may stand anywhere, its own chains among them, so it goes the long way.
bool ActionChainTable::replace_in_place(Site& site, std::span<const Posting> postings) {
  Position* const position = site.position;
  if (position->IsBuiltIn()) return false;
  std::vector<Action*> order;  // Of the chains that add would make. The postings keep them alive.
  for (const auto [action, front] : postings) {
    front ? void(order.insert(order.begin(), action)) : order.push_back(action);
  }
  std::vector<ActionChain*> chains;
  for (ActionChain* chain = site.first; chain != nullptr; chain = chain->next_posted()) {
    chains.push_back(chain);
  }
  if (chains.size() != order.size()) return false;

  // Each name must be defined where it was, by the chain in the same place, at the same index,
  // and the site's list must be the one that add would make: later postings first.
  std::vector<std::vector<Name*>> defined(postings.size());
  for (std::size_t p = 0; p < postings.size(); ++p) {
    const auto slot = std::ranges::find(order, postings[p].action) - order.begin();
    int index = 0;
    for (const sAnyval* identifier : elements(postings[p].action->defined_names())) {
      Name* name = names_.find(as<sIdentifier>(identifier)->name());
      const auto* definition = name != nullptr ? name->definitions.find(position) : nullptr;
      if (definition == nullptr || definition->value.chain != chains[slot] ||
          definition->value.index != index++) {
        return false;
      }
      defined[p].push_back(name);
    }
  }
  std::vector<Name*> listed;
  for (auto p = defined.rbegin(); p != defined.rend(); ++p)
    listed.insert(listed.end(), p->begin(), p->end());
  std::vector<Name*> site_names;
  site.for_each_name([&](Name* name) { site_names.push_back(name); });
  if (site_names != listed) return false;

  for (std::size_t slot = 0; slot < chains.size(); ++slot) {
    chains[slot]->replace_action(names_, order[slot]);
  }
  // The waves of the removal. Unless one of them dropped reads, those of the additions would walk
  // the same graph again, and tell the same positions in the same order.
  std::vector<WaveRecord> records(listed.size());
  bool released = false;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    send_wave(names_, sites_, listed[k], position, ++latest_wave_, &records[k]);
    released |= records[k].released;
  }
  for (const auto& names : defined) {
    for (const Name* name : names) {
      if (released) {
        invalidate_dependants(name, position);
        continue;
      }
      const auto k = std::ranges::find(listed, name) - listed.begin();
      for (Position* told : records[k].told) told->Invalidated();
    }
  }
  return true;
}

void ActionChainTable::invalidate_dependants(const Name* name, Position* origin) {
  send_wave(names_, sites_, name, origin, ++latest_wave_);
}

void ActionChainTable::invalidate_all() {
  Position* last = nullptr;
  for (const Site* site : sites_) {
    if (last == nullptr || last->comes_before(site->position)) last = site->position;
  }
  for (Position* position = last; position != nullptr; position = position->Previous()) {
    const Site* site = position->posted;
    if (site == nullptr) continue;
    for (ActionChain* chain = site->first; chain != nullptr; chain = chain->next_posted()) {
      chain->invalidate(names_);
    }
    position->Invalidated();
  }
}

ActionChain* ActionChainTable::first_chain(Position* position) const {
  const Site* site = position->posted;
  return site != nullptr ? site->first : nullptr;
}

sAnyval* ActionChainTable::value_at(Position* position) {
  ActionChain* chain = first_chain(position);
  return chain != nullptr ? scheduler_.value(chain) : placeholder_sUnIdent->_name;
}

sAnyval* ActionChainTable::cached_value_at(Position* position) {
  const ActionChain* chain = first_chain(position);
  return chain != nullptr ? scheduler_.cached_value(chain) : placeholder_sUnIdent->_name;
}

sAnyval* ActionChainTable::value_of_name(std::string_view name, Position* position) {
  const auto* found = names_.definition(name, position);
  if (found == nullptr) return nullptr;
  const auto [chain, index] = found->value;
  sAnyval* value = scheduler_.value(chain);
  const auto* values = as<sList>(value);
  return values != nullptr ? list_nth(values->_list, index) : value;
}

Position* ActionChainTable::definition_position(std::string_view name, Position* position) const {
  const auto* found = names_.definition(name, position);
  return found != nullptr ? found->key : nullptr;
}

Environment* ActionChainTable::tracking_env(Environment* env) {
  ActionChain* chain = scheduler_.evaluating();
  return chain != nullptr ? chain->tracking_env(alloc_, env) : env;
}

sAnyval* ActionChainTable::tracking_env_value(Environment* env) {
  ActionChain* chain = scheduler_.evaluating();
  return chain != nullptr ? chain->tracking_env_value(alloc_, env) : aEnv::mk(alloc_, env);
}

class ActionChainTable::BuiltInTrackingEnv final : public Environment {
 public:
  // Made once for an engine, so the inner environment is asked how it takes a name just once.
  BuiltInTrackingEnv(ActionChainTable* table, Environment* inner)
      : table_(table), inner_(inner), sized_inner_(dynamic_cast<SizedEnvironment*>(inner)) {}

  // The text is measured once, for the read and the lookup alike.
  sAnyval* lookup(const char* name) override {
    const std::string_view text(name);
    if (ActionChain* chain = table_->scheduler_.evaluating()) {
      chain->record_built_in_read(table_->names_, text);
    }
    return lookup_sized(inner_, sized_inner_, text);
  }

 private:
  ActionChainTable* table_;
  Environment* inner_;
  SizedEnvironment* sized_inner_;  // The same, when it takes the length of a name.
};

Environment* ActionChainTable::built_in_tracking_env(Environment* env) {
  return gc_new<BuiltInTrackingEnv>(alloc_, this, env);
}

}  // namespace rekon
