// The action that is posted for a definition or an evaluation.
#pragma once

#include "engine/action.h"
#include "engine/action_context.h"

namespace rekon {

// `lhs` is null for an evaluation. With `optimize`, the right side is a pair of the expression and
// the operand of the symbolic optimiser. Nothing is rewritten or compiled before the first step, so
// an action that nobody asks for costs next to nothing.
Action* make_compile_action(const ActionContext& context, sAnyval* lhs, sAnyval* rhs,
                            bool optimize);

}  // namespace rekon
