// The tree compiler: from the program records of the source compiler to byte code.
//
//   translate.h   records become a tree; loops and traps become labels and jumps
//   normalize.h   the tree becomes lists of statements, with values and units apart
//   optimize.h    propagation, inlining and folding, then the passes of flow/
//   emit.h        arrays get their sharing marks, variables their slots, statements their opcodes
#pragma once

#include "interfaces/functions.h"

namespace rekon {

class Compiler;
class Environment;

// Answers a lambda for a lambda, and a code vector for anything else. Where compilation fails, the
// error value takes the place of the code. Called during another compilation, it answers `value`
// itself. It throws only when there is no memory left for an error value.
sAnyval* CompileExpression(sAnyval* value, IFunctionManager* functions, IovAllocator* gc,
                           Environment* environment, Compiler* compiler);

bool IsTreeCompilerBusy();

// The flow-graph passes are on unless this turns them off, which is for comparing against them.
// Off, the code is also emitted as the other stages leave it, without the copies that the passes
// take out.
void SetFlowGraphOptimization(bool enabled);

}  // namespace rekon
