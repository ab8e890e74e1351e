// Calling the evaluator from a function of the pack. Every failure is thrown, see guarded.h.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "interfaces/functions.h"

namespace rekon {

// The running evaluator. There is none while the compiler folds a call.
IUfxToCore& evaluator(UfxCallContext* context);

// Lets the host stop a long computation: once enough `work` has added up, counted in arithmetic
// operations, the host is asked, and its refusal throws "interrupted".
void poll_interruption(UfxCallContext* context, std::size_t work);

bool is_function(const sAnyval* value);

// The value of `function` for these arguments, units included. Matrices are passed as they are: the
// caller marks those that the function must not write.
sAnyval* call_function(UfxCallContext* context, sAnyval* function, sCons* arguments);

// The same for a few arguments, whose matrices are marked here.
sAnyval* call_function(UfxCallContext* context, sAnyval* function,
                       std::initializer_list<sAnyval*> arguments);

}  // namespace rekon
