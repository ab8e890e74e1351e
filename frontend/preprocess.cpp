#include "frontend/preprocess.h"

#include "CRequestWalker.hpp"
#include "frontend/node_states.h"
#include "frontend/pp_error.h"
#include "frontend/pp_node.h"
#include "frontend/request_tree.h"
#include "frontend/syntax.h"
#include "platform/values/forms.h"

namespace rekon {
namespace {

// A host may send the equation a + b = c as a + (b = c).
srkComputeRequest* regroupEquation(IovAllocator* alloc, srkComputeRequest* request) {
  if (request->_compute_request_type != _Eval) return request;
  const auto sum = elementsOf<3>(request->_anyval);
  if (!sum || !is_named((*sum)[0], plus_STRING)) return request;
  const auto equation = elementsOf<3>((*sum)[2]);
  if (!equation || !is_named((*equation)[0], Equals_STRING)) return request;
  return rkComputeRequest::mk(
      alloc, _Eval,
      sexp_build(alloc, "(-EQUALS (-plus %a %a) %a)", (*sum)[1], (*equation)[1], (*equation)[2]));
}

std::shared_ptr<PPNodeState> makeNodeState(PPNode& node, const CProcessor& processor) {
  srkComputeRequest* request = processor.request();
  switch (processor.kind()) {
    case StateKind::kGlobal:
      return std::make_shared<PPNS_Global>(node, rewriteGlobal(node.allocator(), request->_defn));
    case StateKind::kGiven:
      return std::make_shared<PPNS_Given>(node);
    case StateKind::kConstraint:
      return std::make_shared<PPNS_Constraint>(node, as<sList>(request->_anyval));
    case StateKind::kFind:
      return std::make_shared<PPNS_Find>(node, request, processor.auxiliary());
    default:
      return std::make_shared<PPNS_Standard>(node, request);
  }
}

}  // namespace

std::shared_ptr<PPNodeState> preprocessNode(PPNode& node, srkComputeRequest* request) {
  IovAllocator* alloc = node.allocator();
  // It outlives whatever an exception from the walk may still hold of the tree.
  BlockArena arena;
  try {
    srkComputeRequest* regrouped = regroupEquation(alloc, request);
    // The collector does not see the tree, so this keeps all that it points to. The caller keeps
    // the request it gave.
    const Handle<srkComputeRequest> made(regrouped != request ? regrouped : nullptr);
    CProcessor processor(node, regrouped);
    if (AnyvalAST* tree = requestToAST(arena, regrouped)) {
      CRequestWalker().request(tree, processor);
    }
    return makeNodeState(node, processor);
  } catch (const PPError& error) {
    return std::make_shared<PPNS_Error>(node, aError::mk(alloc, error.name()));
  } catch (const std::bad_alloc&) {
    throw;  // No fault of the region's: its neighbours must not be computed as if it were wrong.
  } catch (...) {
    return std::make_shared<PPNS_Error>(node, error_from_exception(alloc));
  }
}

}  // namespace rekon
