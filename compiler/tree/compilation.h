// What the stages of the running compilation share.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

class Compiler;
class Environment;

struct Compilation {
  IFunctionManager* functions;
  IovAllocator* gc;
  Environment* environment;
  Compiler* compiler;
  // The number that every index of this compilation counts from; null until one is met.
  asn_anyval* origin = nullptr;
  bool changed = false;  // See MarkChanged.
  bool refined = false;  // See MarkRefined.
};

// Null unless a compilation is running. There is never more than one.
extern Compilation* current_compilation;

// Tells the optimiser that another pass may find more to do.
inline void MarkChanged() { current_compilation->changed = true; }

// Tells the optimiser that more is known of the part that a variable holds, or of whether a check
// passes, though the code is the same: the flow passes may find more to do.
inline void MarkRefined() { current_compilation->refined = true; }

// A function of the function manager, or null.
sFunction* FindBuiltInFunction(const char* name);

// Ends the compilation; the error becomes its result.
struct asn_error {
  const char* message;
  LocationTag location;
};

[[noreturn]] inline void ThrowCompileError(const char* message, LocationTag location = 0) {
  throw asn_error{message, location};
}

}  // namespace rekon
