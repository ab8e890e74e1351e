// The action that runs compiled code.
#pragma once

#include "engine/action.h"
#include "engine/action_context.h"

namespace rekon {

// `bindings`, which may be null, answers for the names that the step's environment does not bind.
// A result that is compiled code again is run by a follow-up.
Action* make_eval_action(const ActionContext& context, sAnyval* code, Environment* bindings);

}  // namespace rekon
