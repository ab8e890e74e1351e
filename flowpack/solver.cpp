#include "flowpack/solver.h"

#include "platform/values/constructors.h"
#include "platform/values/float_guard.h"

namespace rekon {

sAnyval* Solver::run(const SolverCall& call) const {
  const FloatGuard guard;
  try {
    for (const ArgumentCheck& check : checks) {
      for (int position : check.positions) {
        const char* complaint = check.test(call, position);
        if (complaint == nullptr) continue;
        if (check.patches) return patch_error(call.context, complaint, call[position], position);
        return mkError(call.context, complaint, check.blamed.value_or(position));
      }
    }
    return worker(call);
  } catch (const SolverError& failure) {
    return failure.error;
  } catch (...) {
    return error_from_exception(call.context->gc);
  }
}

}  // namespace rekon
