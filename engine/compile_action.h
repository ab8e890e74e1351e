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
// The same for the twin of a definition, which computes `rhs` in symbolic mode, as if
// in_mode(alloc, true, rhs) were given.
Action* make_symbolic_twin(const ActionContext& context, sAnyval* lhs, sAnyval* rhs, bool optimize);

}  // namespace rekon
