// The makers of lists and pairs. Their elements keep their units.
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

// Serves all four list makers in the table below, which differ only in name and type string. Each
// value is marked shared before it is appended, because the list then holds it alongside whoever
// passed it in. With a count of 0 the loop does not run and the list is empty.
sAnyval* make_list(UfxCallContext* context, int count, sAnyval* const* values) {
  ChainBuilder list(context->gc);
  for (sAnyval* value : std::span(values, count)) {
    mark_shared(value);
    list.append(value);
  }
  return list.list();
}

// Both parts are marked for the same reason as the elements of a list.
sAnyval* make_pair(UfxCallContext* context, sAnyval* first, sAnyval* second) {
  mark_shared(first);
  mark_shared(second);
  return aPair::mk(context->gc, first, second);
}

}  // namespace

Rows list_rows() {
  constexpr unsigned kFlags = kFunctionPure | kFunctionIgnoresVectorize;
  static const UfxRow rows[] = {
      {mkList_STRING, guarded<make_list>, kFlags, "valcall"},
      {mkListOfUV_STRING, guarded<make_list>, kFlags, "typed_uvcall"},
      {mkListWithUnits_STRING, guarded<make_list>, kFlags, "typed_uvcall"},
      {mkListAllowAllUnits_STRING, guarded<make_list>, kFlags, "typed_uvcall"},
      {mkPair_STRING, guarded<make_pair>, kFlags, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
