/*
 * Raises faults and refused allocations as C++ exceptions and turns them into error values. A
 * fault carries a numeric code, which is looked up in a table for its message only when
 * error_from_exception builds the value. A refused allocation skips the table and ends as one
 * shared error.
 */
#include "platform/values/failure.h"

#include <cfenv>
#include <new>

#include "platform/values/constructors.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

// Handlers catch this as std::bad_alloc; it differs only in its text.
struct AllocationFailure : std::bad_alloc {
  const char* what() const noexcept override { return "gc: memory allocation failed"; }
};

constexpr struct {
  std::uint32_t code;
  const char* name;
} kCodeNames[] = {
    {kFaultDivideByZero, "singularity"},
    {kFaultInvalid, "floating point error"},
    {kFaultOverflow, "overflow"},
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

}  // namespace

void throw_gc_alloc_failure() { throw AllocationFailure(); }

// A linear search: 0xC000008E gives "singularity", and a code without a row gets the general name
// at the end.
const char* se_code_name(std::uint32_t code) {
  for (const auto& row : kCodeNames) {
    if (row.code == code) return row.name;
  }
  return "EXCEPTION_UNKNOWN_EXCEPTION";
}

SE_Exception::~SE_Exception() = default;

// The flags must be read before the body clears them, or `status` would be 0.
SE_FPE_Exception::SE_FPE_Exception(std::uint32_t code, std::uint32_t detail)
    : SE_Exception(code, detail), status(std::fetestexcept(FE_ALL_EXCEPT)) {
  std::feclearexcept(FE_ALL_EXCEPT);
}

bool SE_FPE_Exception::is_overflow() const { return false; }
bool SE_FPEOverflow_Exception::is_overflow() const { return true; }

// Overflow gets its own type, so that is_overflow answers true for it.
void throw_float_fault(std::uint32_t code) {
  if (code == kFaultOverflow) throw SE_FPEOverflow_Exception();
  throw SE_FPE_Exception(code);
}

sError* error_from_exception(IovAllocator* gc) {
  // The outer handler also covers a refusal of the error value itself.
  try {
    try {
      // Rethrows the exception being handled, to sort it by type. Called outside a handler, this
      // would end the program through std::terminate.
      throw;
    } catch (const char* text) {
      return aError::mk(gc, text);
    } catch (const SE_Exception& fault) {
      return aError::mk(gc, se_code_name(fault.code));
    }
  } catch (const std::bad_alloc&) {
    // Nothing is allocated on this path, as memory has just been refused.
    return sError_OutOfMemory;
  }
}

}  // namespace rekon
