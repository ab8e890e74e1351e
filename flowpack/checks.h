// The tests of arguments that several solvers share. Each answers its complaint, or null.
#pragma once

#include "flowpack/call.h"

namespace rekon::must_be {

inline const char* unless(bool holds, const char* complaint) { return holds ? nullptr : complaint; }

// Kinds.
const char* number(const SolverCall& call, int position);
const char* lambda(const SolverCall& call, int position);

// Values of a number or a matrix.
const char* real(const SolverCall& call, int position);

// Values of a number.
const char* apart_from_previous(const SolverCall& call, int position);
const char* integer(const SolverCall& call, int position);
// Looks at the real part alone, and not at the range.
const char* whole(const SolverCall& call, int position);
// For an integer.
const char* at_least_one(const SolverCall& call, int position);

}  // namespace rekon::must_be
