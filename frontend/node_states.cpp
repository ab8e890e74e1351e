/*
 * Puts the requests of each kind of region into the engine and picks the one that answers for its
 * value. Each addToCore starts from a place that the node's list gives, passes the handle of one
 * request as the place of the next where they belong together, and records the last handle for the
 * node.
 */
#include "frontend/node_states.h"

#include "frontend/pp_node.h"
#include "platform/values/forms.h"
#include "platform/values/names.h"

namespace rekon {

PPNS_Standard::PPNS_Standard(PPNode& node, srkComputeRequest* request)
    : PPNodeStateWith(StateKind::kStandard, node, {request},
                      request->_compute_request_type == _Define && request->_defn != nullptr) {}

void PPNS_Standard::addToCore() {
  CoreList::Places& places = node_.corePlaces();
  core().setLastCoreHandle(places, add(kMain, core().precedingCoreHandle(places)));
}

sAnyval* PPNS_Standard::getValue() {
  if (defines_ && node_.inSolveBlock()) return aError::mk(node_.allocator(), "DefNotInSolve");
  return valueOf(kMain);
}

PPNS_Global::PPNS_Global(PPNode& node, const GlobalRequests& requests)
    : PPNodeStateWith(StateKind::kGlobal, node, {requests.main, requests.second, requests.third}) {}

void PPNS_Global::addToCore() {
  CoreList::Places& places = node_.corePlaces();
  // The first two requests go among the globals, the second after the main one, while the third
  // stands in the same order as the requests of other kinds.
  const RequestHandle main = add(kMain, core().precedingGlobalsAnchor(places));
  core().setGlobalsAnchor(places, add(kSecond, main));
  core().setLastCoreHandle(places, add(kThird, core().precedingCoreHandle(places)));
}

sAnyval* PPNS_Global::getValue() {
  sAnyval* value = valueOf(kMain);
  return is_named(value, "pending") ? valueOf(kThird) : value;
}

// The names have their values from the second request on.
HRESULT PPNS_Global::getVariableValueAt(const char* name, sAnyval** out) {
  return variableAt(kSecond, name, out);
}

PPNS_Constraint::PPNS_Constraint(PPNode& node, const sList* items)
    : PPNodeState(StateKind::kConstraint, node) {
  IovAllocator* alloc = node.allocator();
  // Each cons goes to the front, so `items` must come last relation first: (c b a) is kept as a,
  // b, c. Every item must be a list that is not empty, with the kind at its head.
  for (sAnyval* item : elements(items->_list)) {
    const sCons* cells = as<sList>(item)->_list;
    kinds_ = Cons::mk(alloc, cells->_hd, kinds_.get());
    residuals_ = Cons::mk(alloc, aList::mk(alloc, cells->_tl), residuals_.get());
  }
}

PPNS_Find::PPNS_Find(PPNode& node, srkComputeRequest* request, srkComputeRequest* auxiliary)
    : PPNodeStateWith(
          StateKind::kFind, node,
          {request, auxiliary != nullptr ? auxiliary
                                         : rkComputeRequest::mk(node.allocator(), _Placeholder)}) {}

void PPNS_Find::addToCore() {
  CoreList::Places& places = node_.corePlaces();
  // The main request is placed after the auxiliary one, and is what the node records as its last.
  const RequestHandle auxiliary = add(kAuxiliary, core().precedingCoreHandle(places));
  core().setLastCoreHandle(places, add(kMain, auxiliary));
}

}  // namespace rekon
