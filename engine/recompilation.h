// Code that compiles an expression anew with the present values of some of its names, so that
// those become constants of the expression's code. It is the code of
//
//   (Compile10 (-mkEnv (-mkListOfUV `(name ,parameter) ...)) 'expression)
//
// with an entry for each of the given parameters of the expression's code, under the name that an
// environment is asked for on the parameter's behalf. Its own parameters are those, in the same
// order, so running it binds them as it would bind them for the expression's code; it answers the
// compiled expression.
#pragma once

#include "engine/action_context.h"

namespace rekon {

// `parameters` is not empty. The code is emitted directly where it is the code that the compiler
// makes of the form, which is the common case, and compiled otherwise.
sAnyval* make_recompilation(const ActionContext& context, const sCons* parameters,
                            sAnyval* expression);

// The two ways on their own. emit_recompilation answers null where the compiler could make other
// code of the form: where a parameter or a function of the form has a meaning of its own among the
// names that the form is compiled with, where the expression is not a list, or where the frame
// would be too large.
sAnyval* compile_recompilation(const ActionContext& context, const sCons* parameters,
                               sAnyval* expression);
sAnyval* emit_recompilation(const ActionContext& context, const sCons* parameters,
                            sAnyval* expression);

}  // namespace rekon
