// The floating-point environment that all computation runs in.
#pragma once

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace rekon {

// While it lives: round to nearest, gradual underflow, no traps, and no fault flag left over from
// the caller, whose environment comes back afterwards.
class FloatGuard {
 public:
  FloatGuard();
  ~FloatGuard();
  FloatGuard(const FloatGuard&) = delete;
  FloatGuard& operator=(const FloatGuard&) = delete;

 private:
#if defined(__x86_64__)
  static constexpr unsigned kSseDefault = 0x1F80;
  static constexpr unsigned kSseHarmlessFlags = 0x32;  // Denormal, underflow, inexact.
  static constexpr std::uint16_t kX87Default = 0x37F;

  // Pending flags go first, or a control word that unmasks them would trap.
  static void set_x87(std::uint16_t control) { asm volatile("fnclex; fldcw %0" : : "m"(control)); }

  unsigned sse_;
  std::uint16_t x87_;
#else
  std::fenv_t saved_;
#endif
};

#if defined(__x86_64__)
// A guard is made for every call-back. Reading the control words is cheap and writing them is not,
// so they are written only when they differ.
inline FloatGuard::FloatGuard() : sse_(_mm_getcsr()) {
  asm volatile("fnstcw %0" : "=m"(x87_));
  if ((sse_ & ~kSseHarmlessFlags) != kSseDefault) _mm_setcsr(kSseDefault);
  if (x87_ != kX87Default) set_x87(kX87Default);
}

inline FloatGuard::~FloatGuard() {
  if (((_mm_getcsr() ^ sse_) & ~kSseHarmlessFlags) != 0) _mm_setcsr(sse_);
  if (x87_ != kX87Default) set_x87(x87_);
}
#else
inline FloatGuard::FloatGuard() {
  std::fegetenv(&saved_);
  std::fesetenv(FE_DFL_ENV);
}

inline FloatGuard::~FloatGuard() { std::fesetenv(&saved_); }
#endif

}  // namespace rekon
