#include "frontend/preprocess.h"

#include <utility>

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

template <class State, class... Arguments>
PPNodeStateRef makeState(Arguments&&... arguments) {
  return PPNodeStateRef(new State(std::forward<Arguments>(arguments)...));
}

// Tells the processor what the walk over the tree of `request` would. Answers the type of the root
// of a flat request, whose parts the processor was given as they are, and 0 for any other.
int walk(BlockArena& arena, srkComputeRequest* request, CProcessor& processor) {
  const auto flat = flatRequest(request);
  if (!flat) {
    if (AnyvalAST* tree = requestToAST(arena, request)) CRequestWalker().request(tree, processor);
    return 0;
  }
  const auto [first, second] = flat->parts;
  switch (flat->type) {
    case CRequestWalker::DEF:
      processor.define(first, second);
      break;
    case CRequestWalker::GLOBDEF:
      processor.globalDefine(first, second);
      break;
    case CRequestWalker::EVAL:
      processor.evaluate(first);
      break;
    case CRequestWalker::LIST:
      processor.expression();
      break;
    default:
      break;  // A placeholder or a unit modification tells it nothing.
  }
  return flat->type;
}

PPNodeStateRef makeNodeState(PPNode& node, const CProcessor& processor) {
  srkComputeRequest* request = processor.request();
  switch (processor.kind()) {
    case StateKind::kGlobal:
      return makeState<PPNS_Global>(node, rewriteGlobal(node.allocator(), request->_defn));
    case StateKind::kGiven:
      return makeState<PPNS_Given>(node);
    case StateKind::kConstraint:
      return makeState<PPNS_Constraint>(node, as<sList>(request->_anyval));
    case StateKind::kFind:
      return makeState<PPNS_Find>(node, request, processor.auxiliary());
    default:
      return makeState<PPNS_Standard>(node, request);
  }
}

}  // namespace

PPNodeStateRef preprocessNode(PPNode& node, srkComputeRequest* request, srkComputeRequest*& kept) {
  IovAllocator* alloc = node.allocator();
  // It outlives whatever an exception from the walk may still hold of the tree.
  BlockArena arena;
  try {
    srkComputeRequest* regrouped = regroupEquation(alloc, request);
    // The collector does not see the tree, so this keeps all that it points to. The caller keeps
    // the request it gave.
    const Handle<srkComputeRequest> made(regrouped != request ? regrouped : nullptr);
    CProcessor processor(node, regrouped);
    const bool plain_definition = walk(arena, regrouped, processor) == CRequestWalker::DEF;
    PPNodeStateRef state = makeNodeState(node, processor);
    // The definition that the processor made of it has the same two parts, and is made again from
    // them wherever the region is, so it means all that the region does. The region as it was
    // written, its head and the list around the parts, need not be kept beside it.
    srkComputeRequest* made_request = processor.request();
    if (plain_definition && processor.kind() == StateKind::kStandard &&
        made_request->_compute_request_type == _Define) {
      kept = made_request;
    }
    return state;
  } catch (const PPError& error) {
    return makeState<PPNS_Error>(node, aError::mk(alloc, error.name()));
  } catch (const std::bad_alloc&) {
    throw;  // No fault of the region's: its neighbours must not be computed as if it were wrong.
  } catch (...) {
    return makeState<PPNS_Error>(node, error_from_exception(alloc));
  }
}

}  // namespace rekon
