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

// The element of the state vector `function` that holds its derivative of `order`.
sAnyval* stateElement(IovAllocator* alloc, std::string_view function, int order);

// Replaces each derivative of a function by its element of the state vector, and the function's own
// value too once the function is known. A derivative of a second function, or by another variable,
// throws PPError.
class derivProcessor final : public CAnyvalProcessor {
 public:
  // With an empty `function`, the first derivative names it.
  derivProcessor(IovAllocator* alloc, std::string_view variable, std::string_view function)
      : CAnyvalProcessor(alloc), variable_(variable), function_(function) {}

  std::string_view function() const { return function_; }
  int topOrder() const { return top_order_; }
  // What replaced the derivative of the top order; null unless there was exactly one.
  sAnyval* topTerm() const { return top_term_; }

 private:
  sAnyval* processNode(sAnyval* value) override;

  std::string_view variable_;
  std::string_view function_;
  int top_order_ = 0;
  sAnyval* top_term_ = nullptr;
};

// What `term`, a part of `residual`, equals when `residual` is zero. Null unless only sums,
// differences, products and quotients lie between the two.
sAnyval* solveForDerivative(IovAllocator* alloc, sAnyval* residual, const sAnyval* term);

}  // namespace rekon
