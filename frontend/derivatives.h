// Derivatives in the relations of a differential-equation block.
#pragma once

#include <string_view>

#include "frontend/syntax.h"

namespace rekon {

// y'' is the base y with 2 primes. Whatever follows the primes is ignored.
struct PrimedName {
  std::string_view base;
  int primes;
};

PrimedName splitPrimes(std::string_view name);

// The function of an equation of `order` and its lower derivatives, as one vector of that name.
//
// A vector has one unit. So where the variable may have a dimension, all elements are kept in the
// unit of the last, by powers of kVariableUnit. That has the size 1, and changes no number.
struct StateVector {
  static constexpr char kVariableUnit[] = "-ode-unit";

  std::string_view function;
  int order = 0;
  bool is_scaled = false;

  // The forms of the function's derivative `k`, and of the derivative of element `k`, not the last.
  sAnyval* derivative(IovAllocator* alloc, int k) const;
  sAnyval* slope(IovAllocator* alloc, int k) const;
};

// Replaces each derivative of a function by its element of the state vector, and the function's own
// value too once the function is known. A derivative of a second function, or by another variable,
// throws PPError.
class derivProcessor final : public CAnyvalProcessor {
 public:
  // While `state` has no function, the first derivative names it.
  derivProcessor(IovAllocator* alloc, std::string_view variable, StateVector state)
      : CAnyvalProcessor(alloc), variable_(variable), state_(state) {}

  std::string_view function() const { return state_.function; }
  int topOrder() const { return top_order_; }
  // What replaced the derivative of the top order; null unless there was exactly one.
  sAnyval* topTerm() const { return top_term_; }

 private:
  sAnyval* processNode(sAnyval* value) override;

  std::string_view variable_;
  StateVector state_;
  int top_order_ = 0;
  sAnyval* top_term_ = nullptr;
};

// What `term`, a part of `residual`, equals when `residual` is zero. Null unless only sums,
// differences, products and quotients lie between the two.
sAnyval* solveForDerivative(IovAllocator* alloc, sAnyval* residual, const sAnyval* term);

}  // namespace rekon
