// Value stacks as roots of the collector.
#pragma once

namespace rekon {

// From now on every collection scans the memory from *top up to *end. The latest registration is
// the quickest to end.
void add_stack_root(void** top, void** end);

// Ends the registration that was made with this `end` word, if there is one.
void ov_delete_stack(void** end);

}  // namespace rekon
