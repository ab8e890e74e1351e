// Name lookup, as the compiler and the run time see it.
#pragma once

#include "interfaces/anyval.h"

namespace rekon {

class Environment {
 public:
  virtual ~Environment() = default;

  // The value bound to `name`, or null. Answering may compute other regions of the worksheet.
  virtual sAnyval* lookup(const char* name) = 0;
};

// An environment carried as a value.
struct sEnv : Record<tEnv> {
  Environment* environment;
};

}  // namespace rekon
