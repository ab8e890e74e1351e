/*
 * Tests an argument of a call and answers a constant text when the test fails, or null when it
 * holds. The tests of values count on an earlier test of kind: integer hands the result of
 * as<sComplex> on without looking at it, so number has to come before it in a solver's list.
 */
#include "flowpack/checks.h"

#include "flowpack/conversion.h"
#include "platform/values/numbers.h"

namespace rekon::must_be {

const char* number(const SolverCall& call, int position) {
  return unless(is<sComplex>(call[position]), "non-scalar value");
}

const char* lambda(const SolverCall& call, int position) {
  return unless(is<sLambda>(call[position]), "must be function");
}

const char* real(const SolverCall& call, int position) {
  return unless(!has_imaginary_part(call[position]), kMustBeReal);
}

const char* apart_from_previous(const SolverCall& call, int position) {
  // The comparison is exact, so two ends that differ in the last bit pass. The position must be at
  // least 2.
  return unless(call.number(position) != call.number(position - 1),
                "end points cannot be the same");
}

const char* integer(const SolverCall& call, int position) {
  switch (nonint(call.context, as<sComplex>(call[position]))) {
    case kInteger:
      return nullptr;
    case kIntegerTooLarge:
      return "integer too large";
    case kIntegerTooSmall:
      return "integer too small";
    default:
      return "must be integer";
  }
}

const char* whole(const SolverCall& call, int position) {
  const double x = call.number(position);
  return unless(std::abs(x - std::round(x)) <= kNumberTolerance, "must be integer");
}

const char* at_least_one(const SolverCall& call, int position) {
  return unless(call.integer(position) > 0, "must be positive");
}

}  // namespace rekon::must_be
