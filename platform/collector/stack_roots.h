// Value stacks as roots of the collector.
#pragma once

namespace rekon {

// Ends the registration that IGarbageCollector::set_stack_root made with this `end` word.
void ov_delete_stack(void** end);

}  // namespace rekon
