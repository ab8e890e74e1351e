#include "frontend/ode_block.h"

#include "frontend/derivatives.h"
#include "frontend/pp_error.h"
#include "frontend/pp_node.h"
#include "frontend/solve_block.h"
#include "platform/values/constructors.h"
#include "platform/values/shared.h"
#include "support/list.h"

namespace rekon {
namespace {

enum OdeArgument { kTolerance, kInterpolation, kVariable, kEnd, kSteps, kMostArguments };

struct Equation {
  std::string_view function;
  int order = 0;
  sAnyval* top_derivative = nullptr;  // In terms of the variable and the state vector.
};

// Takes `residual` as the block's equation if it holds a derivative.
bool analyzeOdeEquation(IovAllocator* alloc, sAnyval* residual, std::string_view variable,
                        Equation& equation) {
  derivProcessor survey(alloc, variable, equation.function);
  survey.process(residual);
  if (survey.topOrder() == 0) return false;
  if (equation.order != 0) throw PPError("ODETooManyEQ");

  // The function's own value may have stood before the derivative that named it.
  derivProcessor rewriter(alloc, variable, survey.function());
  sAnyval* rewritten = rewriter.process(residual);
  equation = {survey.function(), survey.topOrder(),
              solveForDerivative(alloc, rewritten, rewriter.topTerm())};
  if (equation.top_derivative == nullptr) throw PPError("ODECouldNotSolveForDeriv");
  return true;
}

struct InitialCondition {
  PrimedName function;
  sAnyval* point;
  sAnyval* value;
};

std::optional<InitialCondition> matchInitialCondition(sAnyval* residual) {
  const auto [sub, left, value] = *elementsOf<3>(residual);
  const auto call = elementsOf<2>(left);
  const auto* function = as<sIdentifier>(headOf(left));
  if (!call || function == nullptr) return std::nullopt;
  return InitialCondition{splitPrimes(function->name()), (*call)[1], value};
}

// The list of (order point value) that the integrator takes.
sAnyval* initialConditions(IovAllocator* alloc, const sCons* residuals, const Equation& equation) {
  for (sAnyval* residual : elements(residuals)) {
    if (!matchInitialCondition(residual)) throw PPError("ODETooManyEQ");
  }
  const int count = list_length(residuals);
  if (count < equation.order) throw PPError("ODETooFewInit");
  if (count > equation.order) throw PPError("ODETooManyInit");
  sCons* triples = list_map(alloc, residuals, [&](sAnyval* residual) {
    const auto [function, point, value] = *matchInitialCondition(residual);
    if (function.base != equation.function) throw PPError("ODEInconsistentInitCond");
    return sexp_build(alloc, "`(%a ,%a ,%a)", make_number(alloc, function.primes), point, value);
  });
  return aList::mk(alloc, Cons::mk(alloc, mkListAllowAllUnits_sUnIdent, triples));
}

// The derivative of the state vector: each element's is the next, and the equation gives the last.
sAnyval* buildOdeSystem(IovAllocator* alloc, const Equation& equation) {
  ChainBuilder cells(alloc);
  for (int order = 1; order < equation.order; ++order) {
    cells.append(stateElement(alloc, equation.function, order));
  }
  cells.append(equation.top_derivative);
  return sexp_build(alloc, "(-mkMatrix %a 1 ^%c)", make_number(alloc, equation.order),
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
  Equation equation;
  sCons* conditions = nullptr;
  for (sAnyval* residual : elements(list_nreverse(gatherBlockConstraints(closing).residuals))) {
    if (analyzeOdeEquation(alloc, residual, variable->name(), equation)) continue;
    conditions = Cons::mk(alloc, residual, conditions);
  }
  if (equation.order == 0) throw PPError("ODENoEQ");

  sAnyval* initial = initialConditions(alloc, conditions, equation);
  sAnyval* steps = count > kSteps ? list_nth(arguments, kSteps) : sComplexZero;
  return sexp_build(alloc, "(-de_interp (-de_solve %a %a %a (-lambda (%a %a) %a) %a) %a)", initial,
                    list_nth(arguments, kEnd), steps, variable,
                    aIdentifier::mk(alloc, equation.function), buildOdeSystem(alloc, equation),
                    list_nth(arguments, kTolerance), list_nth(arguments, kInterpolation));
}

}  // namespace

sAnyval* odeSolve(const PPNode& closing, const sCons* arguments) {
  try {
    return rewriteOde(closing, arguments);
  } catch (const PPError& error) {
    return sexp_build(closing.allocator(), "(-mkError '%s)", error.name());
  }
}

}  // namespace rekon
