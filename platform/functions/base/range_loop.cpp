// The loop behind an element-wise definition such as a[i] := e, and the origin of its indices.
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/ranges.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "platform/values/range_count.h"

namespace rekon {
namespace {

class OriginScope {
 public:
  explicit OriginScope(double origin) { set_origin(origin); }
  ~OriginScope() { set_origin(saved_); }
  OriginScope(const OriginScope&) = delete;
  OriginScope& operator=(const OriginScope&) = delete;

 private:
  double saved_ = array_origin();
};

// An array that nobody else holds, with the cells and the unit of `earlier` if that is a matrix.
sAnyval* own_array(IovAllocator* gc, sAnyval* earlier) {
  const auto* matrix = as<sMatrix>(value_part(earlier));
  if (matrix == nullptr) return make_matrix(gc, 0, 0);
  return with_unit(gc, matrix_copy(gc, matrix), unit_part(earlier));
}

// The array for the next turn. When the one that was lent comes back, it was written in place and
// so had no sharer, except for the list that brought it. That is what makes n turns cost O(n).
sAnyval* take_back(IovAllocator* gc, sAnyval* lent, sAnyval* returned) {
  auto* matrix = require<sMatrix>(value_part(returned), "must be array");
  if (matrix != value_part(lent)) return own_array(gc, returned);
  matrix->_copy_on_write_info = 0;
  matrix_set_exclusive(matrix, true);
  return returned;
}

// What follows as many of `cells` as `measure` has.
sCons* skip(sCons* cells, const sCons* measure) {
  for (; measure != nullptr; measure = measure->_tl) cells = cells->_tl;
  return cells;
}

// `arrays` has a list for each array that is defined, headed by its earlier value, and `others` a
// zero for each plain name defined along with them. `body` takes the arrays and the others as
// targets, both again for the right side to read, and then `indices`. It answers the list of the
// targets' new values, and the list of the last turn is the result.
sAnyval* range_loop(UfxCallContext* context, sAnyval* arrays, sAnyval* others, sAnyval* indices,
                    sAnyval* body, sAnyval* origin) {
  IovAllocator* gc = context->gc;
  const OriginScope scope(real_of(dimensionless(origin)));

  ChainBuilder start(gc);
  for (sAnyval* array : elements(list_of(arrays))) {
    const sCons* definition = list_of(array);
    start.append(own_array(gc, definition != nullptr ? definition->_hd : nullptr));
  }
  const sCons* names = start.append_all(list_of(others)).cells();
  sCons* targets =
      ChainBuilder(gc).append_all(names).append_all(names).append_all(list_of(indices)).cells();
  sCons* sources = skip(targets, names);

  sAnyval* result = nullptr;
  for_each_combination(context, skip(sources, names), [&] {
    result = call_function(context, body, targets);
    const sCons* returned = list_of(result);
    sCons* target = targets;
    sCons* source = sources;
    for (const sCons* array = list_of(arrays); array != nullptr; array = array->_tl) {
      if (returned == nullptr) throw "must be array";
      target->_hd = source->_hd = take_back(gc, target->_hd, returned->_hd);
      returned = returned->_tl;
      target = target->_tl;
      source = source->_tl;
    }
  });
  if (result == nullptr) {
    // Without a turn the arrays stay as they were, but the plain names have no value.
    if (list_of(others) != nullptr) throw kEmptyIterator;
    result = start.list();
  }
  for (sAnyval* value : elements(list_of(result))) mark_shared(value);
  return result;
}

// The origin holds until the calling code ends.
sAnyval* originate(UfxCallContext*, sAnyval* index, sAnyval* origin) {
  set_origin(real_of(dimensionless(origin)));
  mark_shared(index);
  return index;
}

}  // namespace

Rows range_loop_rows() {
  static const UfxRow rows[] = {
      {"-range_loop", guarded<range_loop>, kFunctionIgnoresVectorize, "typed_uvcall"},
      {originate_STRING, guarded<originate>, kFunctionIgnoresVectorize, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
