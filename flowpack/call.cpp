#include "flowpack/call.h"

#include "platform/values/constructors.h"

namespace rekon {

void SolverCall::fail(const char* text, int position) const {
  throw SolverError{mkError(context, text, position)};
}

void SolverCall::poll() const {
  if (context->callback != nullptr && context->callback->ContinuingAction(1) == S_FALSE)
    interrupt();
}

}  // namespace rekon
