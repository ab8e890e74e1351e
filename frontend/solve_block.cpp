/*
 * Rewrites a block-closing call into a -Solve form, together with a request that defines what the
 * solver gives. rewriteSolve drives the rest: the arguments are split, the unknowns are collected
 * from the targets, and the relations and targets become lambdas over those unknowns. The
 * relations come from walking the linked regions back to the one that opened the block, then
 * forward again to the closing one. Where the solution needs names bound around the call, both it
 * and the answer are built as functions of them.
 */
#include "frontend/solve_block.h"

#include "frontend/node_states.h"
#include "frontend/pp_error.h"
#include "frontend/pp_node.h"
#include "frontend/syntax.h"
#include "frontend/unknowns.h"
#include "platform/values/forms.h"
#include "platform/values/shared.h"
#include "support/list.h"

namespace rekon {
namespace {

// The first three arguments are taken whatever their type, so a string among them is not read as
// the guess.
constexpr int kLeadingArguments = 3;

// The arguments of a block-closing call: (leading... [objective] targets... [guess]).
struct SolveCall {
  sCons* leading;
  sAnyval* objective;
  sCons* targets;  // The unknowns as they were written.
  sAnyval* guess;
};

bool optimizes(BlockCloser closer) {
  return closer == BlockCloser::kMinimize || closer == BlockCloser::kMaximize;
}

sAnyval* flag(bool set) { return set ? sComplexOne : sComplexZero; }

// For Find, (a b c x y "g") gives leading (a b c), targets (x y) and guess "g". For Minimize, (a b
// c f x) gives objective f and targets (x). With an objective alone the targets are null, which
// rewriteSolve refuses once it finds no unknowns.
SolveCall parseCall(IovAllocator* alloc, BlockCloser closer, const sCons* arguments) {
  ChainBuilder leading(alloc);
  ChainBuilder rest(alloc);
  sAnyval* guess = nullptr;
  int index = 0;
  for (sAnyval* argument : elements(arguments)) {
    // The guess has to come last: whatever follows it is an error.
    if (guess != nullptr) throw PPError("BadSolveBlock");
    if (index++ < kLeadingArguments) {
      leading.append(argument);
    } else if (is<sString>(argument)) {
      guess = argument;
    } else {
      rest.append(argument);
    }
  }
  // The optimizing case below reads the first cell of the rest, so an empty rest has to be refused
  // before it.
  if (rest.cells() == nullptr) throw PPError("BadSolveBlock");
  if (guess == nullptr) guess = sComplexZero;
  if (optimizes(closer)) return {leading.cells(), rest.cells()->_hd, rest.cells()->_tl, guess};
  return {leading.cells(), aString::mk(alloc, "no objective"), rest.cells(), guess};
}

// The names in a parameter list that are not in `seen` yet; they join it.
sCons* newParameters(IovAllocator* alloc, const sAnyval* parameters, NameSet& seen) {
  const auto* list = as<sList>(parameters);
  return list != nullptr ? uniqueIdentifiers(alloc, list->_list, seen) : nullptr;
}

// From the outermost lambda inwards, without those that an inner one hides. They join `seen`.
sCons* visibleParameters(IovAllocator* alloc, const sCons* lambdas, NameSet& seen) {
  sCons* visible = nullptr;
  for (sAnyval* parameters : elements(lambdas)) {
    // Reversing each list and then pushing it on the front keeps its own order, while outer lists
    // land before inner ones. Lambdas (x y) and, around it, (z x) give (x y) first and then (z x
    // y), the outer x being hidden.
    sCons* own = list_nreverse(newParameters(alloc, parameters, seen));
    for (sAnyval* parameter : elements(own)) visible = Cons::mk(alloc, parameter, visible);
  }
  return visible;
}

// What `solution` must be given, since it is computed outside the region: the parameters, and
// those of the other local names that it mentions.
sCons* localInputs(IovAllocator* alloc, sAnyval* solution, const sCons* lambdas,
                   const sCons* locals) {
  NameSet seen;
  ChainBuilder inputs(alloc);
  inputs.append_all(visibleParameters(alloc, lambdas, seen));
  // Parameters are passed whether mentioned or not, so the solution is searched for names only
  // when there are locals to test.
  const NameSet mentioned = locals != nullptr ? namesIn(solution) : NameSet();
  // The parameters are in the set by now, so a local that shares a name with one is not passed
  // twice.
  for (sAnyval* local : elements(uniqueIdentifiers(alloc, locals, seen))) {
    if (mentioned.contains(as<sIdentifier>(local)->name())) inputs.append(local);
  }
  return inputs.cells();
}

// The call of the solver. It gives the column of the answer and the residual error.
sAnyval* solverCall(const PPNode& closing, BlockCloser closer, const SolveCall& call,
                    sCons* unknowns) {
  IovAllocator* alloc = closing.allocator();
  const auto build = [alloc](const char* text, auto... parts) {
    return sexp_build(alloc, text, parts...);
  };
  // Both chains are empty for an optimizing call that stands in no block.
  const BlockConstraints constraints = gatherBlockConstraints(closing);
  sCons* lambdas = list_map(alloc, constraints.residuals, [&](sAnyval* residual) {
    return build("(-lambda %c %a)", unknowns, residual);
  });
  sCons* symbolic_constraints = list_map(
      alloc, lambdas, [&](sAnyval* lambda) { return build("(-SYMBOLIC_EVAL %a)", lambda); });
  // The two chains differ for the relations, where the first holds the -SYMBOLIC_EVAL forms, and
  // are the same one for the targets.
  constexpr const char* kFunctionList =
      "(-symbolic_switch (-NUMERIC_EVAL (-mkListOfUV ^%c)) (-mkListWithUnits ^%c))";
  sCons* targets = make_list(
      alloc, build("(-lambda %c (-NUMERIC_EVAL (-mkListOfUV ^%c)))", unknowns, call.targets));

  // These follow the leading arguments in -Solve and are told apart by position alone, so a flag
  // that does not apply is still passed, as zero.
  sCons* arguments = make_list(
      alloc,
      flag(closer == BlockCloser::kMinErr),                       //
      call.objective,                                             //
      build(kFunctionList, symbolic_constraints, lambdas),        //
      build("(-NUMERIC_EVAL (-mkList ^%c))", constraints.kinds),  //
      make_number(alloc, list_length(unknowns)),
      build("(-symbolic_switch 0 (-lambda () (-NUMERIC_EVAL (-mkListWithUnits ^%c))))", unknowns),
      build(kFunctionList, targets, targets),  //
      sComplexZero,                            //
      flag(closer == BlockCloser::kMaximize),
      build("(-symbolic_switch (-NUMERIC_EVAL (-mkListOfUV ^%c)) 0)",
            unknownLambdas(alloc, call.targets)),
      call.guess,  //
      build("(-lambda () (-NUMERIC_EVAL (-mkListWithUnits 1)))"));
  sAnyval* solve = build("(-Solve ^%c ^%c)", call.leading, arguments);
  return build("(-symbolic_switch %a (-GetNth (-mkListOfUV %a) 0))", solve, solve);
}

// A function of `parameters` that solves, and picks one row of the solver's column.
sAnyval* rowFunction(IovAllocator* alloc, sCons* parameters, sAnyval* solution, sAnyval* row) {
  // ORIGIN is added to both subscripts, so row 0 means the first row whatever ORIGIN is: with
  // ORIGIN at 1, row one of the column is read at (2, 1).
  return sexp_build(alloc, "(-lambda %c (-SUBSCRIPT %a ((-plus %a ORIGIN) (-plus 0 ORIGIN))))",
                    parameters, solution, row);
}

}  // namespace

BlockConstraints gatherBlockConstraints(const PPNode& closing) {
  if (!closing.inSolveBlock()) return {};
  // The walk back has no test for the start of the document: it relies on inSolveBlock holding
  // only where a kGiven region comes before.
  const PPNode* given = closing.previous();
  while (given->stateKind() != StateKind::kGiven) given = given->previous();

  ChainBuilder residuals(closing.allocator());
  ChainBuilder kinds(closing.allocator());
  for (const PPNode* node = given; node != &closing; node = node->next()) {
    if (node->stateKind() != StateKind::kConstraint) continue;
    // The test of the kind above is what makes this cast valid. Both chains grow from the same
    // state in the same step, which keeps each residual level with its kind.
    const auto& relations = static_cast<const PPNS_Constraint&>(*node->state());
    residuals.append_all(relations.residuals());
    kinds.append_all(relations.kinds());
  }
  return {residuals.cells(), kinds.cells()};
}

SolveRewriting rewriteSolve(const PPNode& closing, BlockCloser closer, const sCons* arguments,
                            const sCons* lambdas, const sCons* locals) {
  // An optimizing call may do without relations, so only the other closers need a block.
  if (!optimizes(closer) && !closing.inSolveBlock()) throw PPError("OnlyInSolve");
  IovAllocator* alloc = closing.allocator();
  SolveCall call = parseCall(alloc, closer, arguments);
  // Collecting the unknowns fills this set, which later keeps them out of the parameters added to
  // the objective.
  NameSet names;
  sCons* unknowns = collectUnknownsOfList(alloc, call.targets, names);
  if (unknowns == nullptr) throw PPError("BadSolveBlock");
  // A result that is not null proves that there is a lambda, so its first cell can be read below.
  // Minimizing f over x inside a lambda of (a x) turns the objective into (-lambda (x) (f x a)).
  if (NameSet seen; optimizes(closer) && visibleParameters(alloc, lambdas, seen) != nullptr) {
    // The objective also takes the innermost lambda's parameters, except for the unknowns.
    call.objective = sexp_build(alloc, "(-lambda %c (%a ^%c ^%c))", unknowns, call.objective,
                                unknowns, newParameters(alloc, lambdas->_hd, names));
  }

  // The objective must have its final form by now, since it is built into the solver call here.
  sAnyval* solution = solverCall(closing, closer, call, unknowns);
  sAnyval* answer = sexp_build(alloc, "(-RAW_ERROR -solve-tmp)");
  if (sCons* parameters = localInputs(alloc, solution, lambdas, locals)) {
    // Nothing can be solved until the parameters are known, so both results are functions of them.
    solution = sexp_build(alloc, "(-mkMatrix 2 1 %a %a)",
                          rowFunction(alloc, parameters, solution, sComplexZero),
                          rowFunction(alloc, parameters, solution, sComplexOne));
    answer = sexp_build(alloc, "(-solve-tmp ^%c)", parameters);
  }
  // The names match the rows of the solution: -solve-tmp takes row 0, the answer, and ERR takes
  // row 1, the residual error.
  sAnyval* results = sexp_build(alloc, "(-mkMatrix 2 1 -solve-tmp ERR)");
  return {rkComputeRequest::mk(alloc, Defn::mk(alloc, results, solution), false), answer};
}

}  // namespace rekon
