// One call of a solver. It holds no state outside itself, so a user function may call a solver too.
#pragma once

#include <cmath>
#include <span>

#include "interfaces/functions.h"

namespace rekon {

// Ends a call with this error value. Nothing allocates while it is in flight.
struct SolverError {
  sError* error;
};

// Arguments are numbered from 1, as in error values.
struct SolverCall {
  static constexpr int kNoArgument = 0;

  UfxCallContext* context;
  std::span<sAnyval* const> arguments;

  sAnyval* operator[](int position) const { return arguments[position - 1]; }
  int last() const { return static_cast<int>(arguments.size()); }

  // For arguments that have passed their checks.
  double number(int position) const { return as<sComplex>((*this)[position])->data.rp; }
  int integer(int position) const { return static_cast<int>(std::lround(number(position))); }
  const sMatrix* matrix(int position) const { return as<sMatrix>((*this)[position]); }

  [[noreturn]] void fail(const char* text, int position = kNoArgument) const;
  [[noreturn]] void interrupt() const { fail("interrupted"); }
  // Ends the call if the host wants the computation stopped.
  void poll() const;
};

}  // namespace rekon
