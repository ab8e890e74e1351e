/*
 * Collects, over one walk of a request, the region's kind, the request for the engine and, for a
 * solver, an auxiliary definition. The actions share `kind_` and `request_`, and later ones test
 * or overwrite what earlier ones set, so their order matters. A broken rule leaves as a PPError,
 * which `preprocessNode` turns into an error state.
 */
#include "frontend/processor.h"

#include <utility>

#include "frontend/identifiers.h"
#include "frontend/local_names.h"
#include "frontend/ode_block.h"
#include "frontend/pp_error.h"
#include "frontend/pp_node.h"
#include "frontend/solve_block.h"
#include "frontend/syntax.h"
#include "platform/values/forms.h"
#include "support/list.h"

namespace rekon {

// `request_` starts as the given request, so a walk that tells nothing passes it on unchanged as a
// Standard region.
CProcessor::CProcessor(const PPNode& node, srkComputeRequest* request)
    : node_(node),
      alloc_(node.allocator()),
      in_block_(node.inSolveBlock()),
      optimize_(request->_should_optimize != 0),
      request_(request) {}

srkComputeRequest* CProcessor::definition(sAnyval* lhs, sAnyval* rhs) const {
  return rkComputeRequest::mk(alloc_, Defn::mk(alloc_, lhs, rhs), optimize_);
}

// WRITEPRN(file) := M is not a definition, but the call WRITEPRN(file, M).
srkComputeRequest* CProcessor::writeRequest(sAnyval* lhs, sAnyval* rhs) const {
  const auto parts = elementsOf<3>(rhs);
  if (!parts) return nullptr;
  const auto [head, parameters, body] = *parts;
  // The lambda is told at a glance, and most definitions are no lambdas.
  if (!is_named(head, lambda_STRING) || !is<sList>(parameters) || !isWriteFunction(lhs)) {
    return nullptr;
  }
  // The right side came as a lambda with the parameters (file) and the body M; the parameters
  // become the first arguments and the body the last.
  return rkComputeRequest::mk(alloc_, _Eval,
                              sexp_build(alloc_, "(%a ^%a %a)", lhs, parameters, body));
}

void CProcessor::define(sAnyval* lhs, sAnyval* rhs) {
  // In an open block only a definition such as x := Find(x) may stand. `blockClose` must therefore
  // have run on the right side before this test.
  if (in_block_ && kind_ != StateKind::kFind) throw PPError("NotInSolve");
  srkComputeRequest* write = writeRequest(lhs, rhs);
  request_ = write != nullptr ? write : definition(lhs, rhs);
}

void CProcessor::globalDefine(sAnyval* lhs, sAnyval* rhs) {
  // A block closer met earlier in the walk has set `kind_` to kFind, so a global definition cannot
  // hold one.
  if (kind_ != StateKind::kStandard) throw PPError("InvalGlobDef");
  kind_ = StateKind::kGlobal;
  request_ = definition(lhs, rhs);
}

// `kind_` is left alone, so evaluating a Find still closes the block, and `finishConstraint` can
// set its kind first.
void CProcessor::evaluate(sAnyval* expression) {
  request_ = rkComputeRequest::mk(alloc_, _Eval, expression);
}

void CProcessor::given() {
  if (in_block_) throw PPError("NotInSolve");
  kind_ = StateKind::kGiven;
}

void CProcessor::expression() {
  // This also drops a kFind set earlier in the walk, so such a region leaves an open block open.
  kind_ = StateKind::kStandard;
  request_ = rkComputeRequest::mk(alloc_, _Placeholder);
}

void CProcessor::addConstraint(sAnyval* op, sAnyval* right) {
  if (!in_block_) return;
  const RelationKind kind = *relationKind(op);
  if (kind == RelationKind::kUnequal) throw PPError("NotInSolve");
  const char letter = static_cast<char>(kind);
  // The exchange makes this right side the next left one: a < b < c gives an item for a and b,
  // then one for b and c.
  sCons* item = make_list(alloc_, aString::mk(alloc_, {&letter, 1}), sub_sUnIdent,
                          std::exchange(left_operand_, right), right);
  relation_items_ = Cons::mk(alloc_, aList::mk(alloc_, item), relation_items_);
}

void CProcessor::surplusOperands() {
  if (in_block_) throw PPError("BadSolveBlock");
}

void CProcessor::finishConstraint() {
  if (!in_block_) {
    request_ = rkComputeRequest::mk(alloc_, _Placeholder);
    return;
  }
  // A relation cannot close its own block, and would read the answer of the block before.
  if (kind_ == StateKind::kFind) throw PPError("BadSolveBlock");
  kind_ = StateKind::kConstraint;
  evaluate(aList::mk(alloc_, relation_items_));
}

void CProcessor::setLambdaParams(sAnyval* parameters) {
  // The list only grows at its head and `endLambda` merely steps past it, so a list already handed
  // to `rewriteSolve` is not changed by that.
  lambdas_ = Cons::mk(alloc_, parameters, lambdas_);
}

sAnyval* CProcessor::blockClose(sAnyval* call, sCons* arguments) {
  kind_ = StateKind::kFind;
  const BlockCloser closer = *blockCloserOf(headOf(call));
  // The integrator's answer stands in the region itself, so any number of them fit.
  if (closer == BlockCloser::kODESolve) return odeSolve(node_, arguments);
  // But a region has room for the answer of one solver.
  if (auxiliary_ != nullptr) throw PPError("BadSolveBlock");
  // `localsAt` looks for `call` within the region, so `request_` must still be what the walk began
  // with, not yet replaced by `define` or `evaluate`.
  sAnyval* region = request_->_compute_request_type == _Define ? request_->_defn->_source_value
                                                               : request_->_anyval;
  const SolveRewriting rewriting =
      rewriteSolve(node_, closer, arguments, lambdas_, localsAt(alloc_, region, call));
  auxiliary_ = rewriting.auxiliary;
  return rewriting.answer;
}

}  // namespace rekon
