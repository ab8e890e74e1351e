#include "compiler/tree/fold.h"

#include <algorithm>

#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "platform/values/float_guard.h"
#include "platform/values/units.h"

namespace rekon {
namespace {

// A compilation cannot be interrupted, so work on large or nested arrays is left to the run time.
bool IsQuickToWorkOn(sAnyval* value) {
  constexpr int kLongestSide = 32;
  const auto* matrix = as<sMatrix>(value_part(value));
  return matrix == nullptr || ((matrix->_flags & kMatrixBoxed) == 0 &&
                               matrix->rows() <= kLongestSide && matrix->columns() <= kLongestSide);
}

}  // namespace

sAnyval* FoldUfxCall(asn_function& function, std::span<sAnyval* const> args) {
  const sFunction* record = FunctionValue(function);
  if (record == nullptr || args.empty()) return nullptr;
  const bool variadic = record->_arity == 0;
  if (!variadic && record->_arity != std::ssize(args)) return nullptr;

  const FloatGuard guard;
  UfxCallContext context{current_compilation->gc, nullptr};
  const UfxEntry entry = record->data.Execute;
  try {
    sAnyval* result =
        variadic ? entry.call_variadic(&context, args) : entry.call_fixed(&context, args);
    return is<sError>(result) ? nullptr : result;
  } catch (...) {
    return nullptr;
  }
}

asn* fold_call(const asn_apply& call) {
  asn_function* function = as<asn_function>(call.head);
  // An index means nothing without the origin, which only the running code sets.
  if (!call.has(kCallRepeatable) || call.has(kCallIndexes) || function->opcode != 0) return nullptr;
  for (asn* argument : call.args) {
    if (argument->kind != NodeKind::kAnyval) return nullptr;
    // Element by element it is the same call, as long as there are no elements.
    if (call.vectorize && LiteralOf<sComplex>(argument) == nullptr) return nullptr;
  }
  ArenaVector<sAnyval*> args;
  args.reserve(call.args.size());
  for (asn* argument : call.args) args.push_back(as<asn_anyval>(argument)->value);
  if (!std::ranges::all_of(args, IsQuickToWorkOn)) return nullptr;
  sAnyval* result = FoldUfxCall(*function, args);
  return result != nullptr ? MakeLiteral(result) : nullptr;
}

}  // namespace rekon
