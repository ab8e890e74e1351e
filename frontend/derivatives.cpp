#include "frontend/derivatives.h"

#include <algorithm>

#include "frontend/local_names.h"
#include "frontend/pp_error.h"
#include "platform/collector/traceable.h"
#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "platform/values/shared.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

struct Derivative {
  std::string_view function;
  sAnyval* variable;
  int order;
};

// The f of (-lambda (t) (f t)); null for any other form.
const sIdentifier* wrappedFunction(sAnyval* form) {
  const auto lambda = elementsOf<3>(form);
  if (!lambda || !is_named((*lambda)[0], lambda_STRING)) return nullptr;
  const auto parameters = elementsOf<1>((*lambda)[1]);
  const auto call = elementsOf<2>((*lambda)[2]);
  if (!parameters || !call || !values_equal((*parameters)[0], (*call)[1])) return nullptr;
  return as<sIdentifier>((*call)[0]);
}

// The order must be written out, since it sets the size of the system.
int orderOf(const sAnyval* value) {
  const int order = valueToInt(value);
  if (order <= 0 && !values_equal(value, sComplexZero)) throw PPError("ODECouldNotSolveForDeriv");
  return order;
}

std::optional<Derivative> matchDerivative(sAnyval* form) {
  const auto* head = as<sIdentifier>(headOf(form));
  if (head == nullptr) return std::nullopt;
  if (const auto parts = elementsOf<2>(form)) {
    const auto [base, primes] = splitPrimes(head->name());
    if (primes > 0) return Derivative{base, (*parts)[1], primes};
  } else if (const auto parts = elementsOf<3>(form); parts && head->name() == "-DERIVATIVE") {
    const auto [word, lambda, variable] = *parts;
    if (const auto* f = wrappedFunction(lambda)) return Derivative{f->name(), variable, 1};
  } else if (const auto parts = elementsOf<4>(form); parts && head->name() == "NthDerivative") {
    const auto [word, lambda, order, variable] = *parts;
    const auto* f = wrappedFunction(lambda);
    if (f && is<sIdentifier>(variable)) return Derivative{f->name(), variable, orderOf(order)};
  }
  return std::nullopt;
}

sAnyval* stateElement(IovAllocator* alloc, std::string_view function, int k) {
  return sexp_build(alloc, "(-SUBSCRIPT %a ((-plus %a ORIGIN)))", aIdentifier::mk(alloc, function),
                    make_number(alloc, k));
}

// Each template gives an operand from the value of the whole and the other operand.
struct Inverse {
  std::string_view op;
  const char* left;
  const char* right;
};

constexpr Inverse kInverses[] = {
    {plus_STRING, "(-sub %a %a)", "(-sub %a %a)"},
    {sub_STRING, "(-plus %a %a)", "(-plus (-NEG %a) %a)"},
    {mult_STRING, "(-div %a %a)", "(-div %a %a)"},
    {div_STRING, "(-mult %a %a)", "(-mult (-div 1 %a) %a)"},
};

// Appends the forms that lead from `term` up to `form`, both included.
bool findPath(sAnyval* form, const sAnyval* term, TracedVector<sAnyval*>& path) {
  check_machine_stack();
  bool found = form == term;
  const auto* list = as<sList>(form);
  for (const sCons* cell = list ? list->_list : nullptr; cell && !found; cell = cell->_tl) {
    found = findPath(cell->_hd, term, path);
  }
  if (found) path.push_back(form);
  return found;
}

}  // namespace

PrimedName splitPrimes(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('\''));
  const std::size_t end = std::min(name.find_first_not_of('\'', base.size()), name.size());
  return {base, static_cast<int>(end - base.size())};
}

sAnyval* StateVector::derivative(IovAllocator* alloc, int k) const {
  sAnyval* element = stateElement(alloc, function, k);
  if (!is_scaled || k >= order - 1) return element;
  return sexp_build(alloc, "(-mult %a (-better_POWER %s %a))", element, kVariableUnit,
                    make_number(alloc, order - 1 - k));
}

sAnyval* StateVector::slope(IovAllocator* alloc, int k) const {
  sAnyval* next = stateElement(alloc, function, k + 1);
  return is_scaled ? sexp_build(alloc, "(-div %a %s)", next, kVariableUnit) : next;
}

sAnyval* derivProcessor::processNode(sAnyval* value) {
  // The state holds the function at one point, and says nothing of an integral over others.
  if (rebinds(value, variable_) || rebinds(value, function())) return value;
  const auto derivative = matchDerivative(value);
  if (!derivative || !is<sIdentifier>(derivative->variable)) {
    const auto call = elementsOf<2>(value);
    const bool own_value =
        call && is_named((*call)[0], function()) && is_named((*call)[1], variable_);
    return own_value ? state_.derivative(alloc_, 0) : nullptr;
  }
  if (function().empty()) state_.function = derivative->function;
  if (derivative->function != function() || !is_named(derivative->variable, variable_)) {
    throw PPError("ODEInconsistent");
  }
  sAnyval* element = state_.derivative(alloc_, derivative->order);
  if (derivative->order > top_order_) {
    top_order_ = derivative->order;
    top_term_ = element;
  } else if (derivative->order == top_order_) {
    top_term_ = nullptr;
  }
  return element;
}

sAnyval* solveForDerivative(IovAllocator* alloc, sAnyval* residual, const sAnyval* term) {
  TracedVector<sAnyval*> path;
  if (!findPath(residual, term, path)) return nullptr;
  sAnyval* solved = sComplexZero;
  for (std::size_t level = path.size() - 1; level > 0; --level) {
    const auto parts = elementsOf<3>(path[level]);
    if (!parts || !is<sIdentifier>((*parts)[0])) return nullptr;
    const auto [op, left, right] = *parts;
    const auto* inverse = std::ranges::find(kInverses, as<sIdentifier>(op)->name(), &Inverse::op);
    if (inverse == std::end(kInverses)) return nullptr;
    solved = left == path[level - 1] ? sexp_build(alloc, inverse->left, solved, right)
                                     : sexp_build(alloc, inverse->right, solved, left);
  }
  return solved;
}

}  // namespace rekon
