// Failures below the level of values, and how they become error values.
//
// Three things are thrown: a text (always a `const char*` literal), an SE_FPE_Exception, and
// std::bad_alloc. None may cross an interface.
#pragma once

#include <cmath>
#include <cstdint>

#include "interfaces/collector.h"

namespace rekon {

// Throws a std::bad_alloc with the text "gc: memory allocation failed".
[[noreturn]] void throw_gc_alloc_failure();

inline constexpr std::uint32_t kFaultDivideByZero = 0xC000008E;  // "singularity"
inline constexpr std::uint32_t kFaultInvalid = 0xC0000090;       // "floating point error"
inline constexpr std::uint32_t kFaultOverflow = 0xC0000091;      // "overflow"

// The message for a fault code; a constant.
const char* se_code_name(std::uint32_t code);

struct SE_Exception {
  SE_Exception(std::uint32_t code, std::uint32_t detail) : code(code), detail(detail) {}
  SE_Exception(const SE_Exception&) = default;
  virtual ~SE_Exception();

  std::uint32_t code;
  std::uint32_t detail;  // The thrower's own word.
};

// A floating-point fault. Making one takes the pending exception flags and clears them.
struct SE_FPE_Exception : SE_Exception {
  explicit SE_FPE_Exception(std::uint32_t code, std::uint32_t detail = 0);

  virtual bool is_overflow() const;

  int status;  // The FE_* flags that were pending.
};

struct SE_FPEOverflow_Exception : SE_FPE_Exception {
  SE_FPEOverflow_Exception() : SE_FPE_Exception(kFaultOverflow) {}

  bool is_overflow() const override;
};

// Throws the SE_FPE_Exception of one of the three fault codes.
[[noreturn]] void throw_float_fault(std::uint32_t code);

// `result`, unless it is an infinity (an overflow) or a NaN (an invalid operation).
inline double require_finite(double result) {
  if (!std::isfinite(result)) [[unlikely]] {
    throw_float_fault(std::isnan(result) ? kFaultInvalid : kFaultOverflow);
  }
  return result;
}

// For a `catch (...)` clause: the error value of the text, fault or refused allocation in flight.
// Any other exception is thrown on.
sError* error_from_exception(IovAllocator* gc);

}  // namespace rekon
