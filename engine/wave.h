// What follows from the change of one definition.
#pragma once

#include "engine/dependency_graph.h"

namespace rekon {

// Invalidates the steps that read `name` after `origin`, as far as its next definition (which may
// read it too), and in turn the readers of whatever their positions define. Each position that is
// reached is told once, after those that depend on it. `number` tells this wave from earlier ones.
void send_wave(NameTable& names, const Name* name, Position* origin, std::uint64_t number);

}  // namespace rekon
