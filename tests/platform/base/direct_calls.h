// Calls the entries of the base pack as uncompiled code would: on whole values, units included.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "interfaces/functions.h"

namespace rekon::test {

// What the stand-in for the evaluator keeps between calls.
struct Evaluator {
  int seed = 1;
  bool stop_requested = false;
};
extern Evaluator evaluator;

const sUfxFuncInfo& descriptor(const char* name);
sAnyval* call(const char* name, std::span<sAnyval* const> arguments);
inline sAnyval* call(const char* name, std::initializer_list<sAnyval*> arguments) {
  return call(name, std::span(arguments));
}

// The value of nested calls, or the first error. (-lambda (x) e) is a function that captures
// nothing; m and s are units; any other name stands for itself.
sAnyval* evaluate(std::string_view text);

struct Case {
  const char* expression;
  const char* shown;
};
void expect_values(std::initializer_list<Case> cases);

}  // namespace rekon::test
