// What follows from the change of one definition.
#pragma once

#include <vector>

#include "engine/dependency_graph.h"

namespace rekon {

// What a wave did, so that its events can be sent again without a walk.
struct WaveRecord {
  std::vector<Position*> told;  // In the order in which they were told.
  bool released = false;        // Whether it dropped a follow-up, and the reads of that with it.
};

// Invalidates the steps that read `name` after `origin`, as far as its next definition (which may
// read it too), and in turn the readers of whatever their positions define. Each position that is
// reached is told once, after those that depend on it. `number` tells this wave from earlier ones.
// `sites` are all that are posted, among which a change of what is built in finds the readers that
// keep their reads of it as their own.
void send_wave(NameTable& names, const TracedVector<Site*>& sites, const Name* name,
               Position* origin, std::uint64_t number, WaveRecord* record = nullptr);

}  // namespace rekon
