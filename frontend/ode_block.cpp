/*
 * Rewrites an ODESolve call as an expression for the integrator. rewriteOde checks the arguments,
 * then sorts the block's residuals: the one with a derivative becomes the equation, solved for its
 * highest derivative, and the others must be initial conditions. From these it builds a function
 * of the variable and the state vector, and wraps it in the solving and interpolating calls. Any
 * rule broken on the way is thrown as a PPError, which odeSolve turns into an error expression.
 */
#include "frontend/ode_block.h"

#include "frontend/derivatives.h"
#include "frontend/pp_error.h"
#include "frontend/pp_node.h"
#include "frontend/solve_block.h"
#include "platform/values/constructors.h"
#include "platform/values/shared.h"
#include "support/list.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

// Positions in the argument list. Only the steps may be left out, so a call has four or five
// arguments.
enum OdeArgument { kTolerance, kInterpolation, kVariable, kEnd, kSteps, kMostArguments };

// An order of 0 means that no equation has been found yet.
struct Equation {
  StateVector state;
  sAnyval* top_derivative = nullptr;  // In terms of the variable and the state vector.
};

// Takes `residual` as the block's equation if it holds a derivative.
bool analyzeOdeEquation(IovAllocator* alloc, sAnyval* residual, std::string_view variable,
                        bool may_have_unit, Equation& equation) {
  // The first pass only learns the function and the highest order, because the rewriting below
  // needs the whole state vector from the start.
  derivProcessor survey(alloc, variable, equation.state);
  survey.process(residual);
  if (survey.topOrder() == 0) return false;
  // The order is already set, so this is a second residual with a derivative.
  if (equation.state.order != 0) throw PPError("ODETooManyEQ");

  // The function's own value may have stood before the derivative that named it.
  const StateVector state{survey.function(), survey.topOrder(),
                          may_have_unit && survey.topOrder() > 1};
  derivProcessor rewriter(alloc, variable, state);
  sAnyval* rewritten = rewriter.process(residual);
  equation = {state, solveForDerivative(alloc, rewritten, rewriter.topTerm())};
  if (equation.top_derivative == nullptr) throw PPError("ODECouldNotSolveForDeriv");
  return true;
}

struct InitialCondition {
  PrimedName function;
  sAnyval* point;
  sAnyval* value;
};

// The residual must have three elements, the last two being the sides of the relation. For y'(0) =
// 3 the left side is the call (y' 0), which gives the base y with one prime, the point 0 and the
// value 3.
std::optional<InitialCondition> matchInitialCondition(sAnyval* residual) {
  const auto [sub, left, value] = *elementsOf<3>(residual);
  const auto call = elementsOf<2>(left);
  const auto* function = as<sIdentifier>(headOf(left));
  if (!call || function == nullptr) return std::nullopt;
  return InitialCondition{splitPrimes(function->name()), (*call)[1], value};
}

// The list of (order point value) that the integrator takes.
sAnyval* initialConditions(IovAllocator* alloc, const sCons* residuals, const StateVector& state) {
  // This comes before the counting, so a leftover relation that is no condition is reported as an
  // equation too many, whatever the number of conditions.
  for (sAnyval* residual : elements(residuals)) {
    if (!matchInitialCondition(residual)) throw PPError("ODETooManyEQ");
  }
  const int count = list_length(residuals);
  if (count < state.order) throw PPError("ODETooFewInit");
  if (count > state.order) throw PPError("ODETooManyInit");
  sCons* triples = list_map(alloc, residuals, [&](sAnyval* residual) {
    const auto [function, point, value] = *matchInitialCondition(residual);
    if (function.base != state.function) throw PPError("ODEInconsistentInitCond");
    // The number of primes is the order of the derivative, so y'(0) = 3 becomes (1 0 3).
    return sexp_build(alloc, "`(%a ,%a ,%a)", make_number(alloc, function.primes), point, value);
  });
  return aList::mk(alloc, Cons::mk(alloc, mkListAllowAllUnits_sUnIdent, triples));
}

// The derivative of the state vector: each element's is the next, and the equation gives the last.
sAnyval* buildOdeSystem(IovAllocator* alloc, const Equation& equation) {
  ChainBuilder cells(alloc);
  // For order 3 this appends two slopes, and the solved derivative makes the third row; for order
  // 1 the loop adds nothing.
  for (int k = 0; k < equation.state.order - 1; ++k) cells.append(equation.state.slope(alloc, k));
  cells.append(equation.top_derivative);
  return sexp_build(alloc, "(-mkMatrix %a 1 ^%c)", make_number(alloc, equation.state.order),
                    cells.cells());
}

sAnyval* rewriteOde(const PPNode& closing, const sCons* arguments) {
  if (!closing.inSolveBlock()) throw PPError("ODENoGiven");
  const int count = list_length(arguments);
  if (count > kMostArguments) throw PPError("ODETooManyArgs");
  if (count <= kEnd) throw PPError("ODETooFewArgs");
  auto* variable = as<sIdentifier>(list_nth(arguments, kVariable));
  if (variable == nullptr) throw PPError("ODEBadIndepVar");

  IovAllocator* alloc = closing.allocator();
  sAnyval* end = list_nth(arguments, kEnd);
  // A nonzero plain number as the end shows that the variable has no unit. Zero does not show it,
  // and any other expression may turn out to have one.
  const bool may_have_unit = !is<sComplex>(end) || values_equal(end, sComplexZero);
  Equation equation;
  sCons* conditions = nullptr;
  // The reversal here and the cons below cancel out, so the conditions keep the order in which
  // they were gathered, without the equation.
  for (sAnyval* residual : elements(list_nreverse(gatherBlockConstraints(closing).residuals))) {
    if (analyzeOdeEquation(alloc, residual, variable->name(), may_have_unit, equation)) continue;
    conditions = Cons::mk(alloc, residual, conditions);
  }
  if (equation.state.order == 0) throw PPError("ODENoEQ");

  sAnyval* initial = initialConditions(alloc, conditions, equation.state);
  sAnyval* steps = count > kSteps ? list_nth(arguments, kSteps) : sComplexZero;
  sAnyval* system =
      sexp_build(alloc, "(-lambda (%a %a) %a)", variable,
                 aIdentifier::mk(alloc, equation.state.function), buildOdeSystem(alloc, equation));
  // The unit comes from the end minus the point of the first condition. There is a first one, as
  // initialConditions has made sure that there are as many as the order, which is not 0 here.
  if (equation.state.is_scaled) {
    system = sexp_build(alloc, "(-let ((%s (-mkUnitedValue (-ExtractUnit (-sub %a %a)) 1))) %a)",
                        StateVector::kVariableUnit, end,
                        matchInitialCondition(conditions->_hd)->point, system);
  }
  return sexp_build(alloc, "(-de_interp (-de_solve %a %a %a %a %a) %a)", initial, end, steps,
                    system, list_nth(arguments, kTolerance), list_nth(arguments, kInterpolation));
}

}  // namespace

sAnyval* odeSolve(const PPNode& closing, const sCons* arguments) {
  try {
    // Only a PPError becomes an error expression; anything else, such as a failed allocation,
    // passes on to the caller.
    return rewriteOde(closing, arguments);
  } catch (const PPError& error) {
    return sexp_build(closing.allocator(), "(-mkError '%s)", error.name());
  }
}

}  // namespace rekon
