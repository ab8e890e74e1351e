#include "platform/values/machine_stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace rekon::detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMargin = 1024 << 10;  // Instrumented frames are several times larger.
#else
constexpr std::size_t kMargin = 256 << 10;
#endif
constexpr std::size_t kMostUsed = std::size_t{1} << 30;  // Of a stack without a limit.
constexpr std::uintptr_t kUnmeasured = UINTPTR_MAX;

std::uintptr_t measure_floor(std::uintptr_t frame) {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return frame - kMargin;
  void* lowest;
  std::size_t size;
  pthread_attr_getstack(&attributes, &lowest, &size);
  pthread_attr_destroy(&attributes);

  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(lowest) + size;
  const std::size_t usable = std::min(size, kMostUsed);
  return top - usable + std::min(kMargin, usable / 2);
}

}  // namespace

thread_local constinit std::uintptr_t stack_floor = kUnmeasured;

bool is_below_measured_floor(std::uintptr_t frame) {
  if (stack_floor == kUnmeasured) stack_floor = measure_floor(frame);
  return frame < stack_floor;
}

}  // namespace rekon::detail
