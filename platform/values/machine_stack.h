// Keeps recursion over a user's data from running off the machine stack.
#pragma once

#include <cstdint>

namespace rekon {

namespace detail {
// The lowest frame address that is known to be safe; the highest of all until it has been measured.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit std::uintptr_t stack_floor;
bool is_below_measured_floor(std::uintptr_t frame);
}  // namespace detail

// Whether less than a safety margin of stack is left. The margin is enough for the collector, the
// unwinder and any call that does not recurse.
inline bool machine_stack_is_low() {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return frame < detail::stack_floor && detail::is_below_measured_floor(frame);
}

// Every recursion whose depth a worksheet controls calls this at each level.
inline void check_machine_stack() {
  if (machine_stack_is_low()) [[unlikely]] {
    throw "stack overflow";
  }
}

}  // namespace rekon
