// Compiles source text with the Compiler component, and runs it.
//
// The built-in functions, ORIGIN and the units m, s and kg are known at compile time, and so are
// the functions of these tests:
//   (note x)       gives x, and appends it to the notes
//   (address a)    where the cells of a matrix lie
//   (probe a b)    notes its arguments as they arrive and gives b, under the form of set_probe
// These names get their values only at run time:
//   zero = 0   five = 5   len = 3 m   v = [1; 2; 3]   grid = [1 2; 3 4]   mixed = [1 m; 2 s]
//   (call f) gives (f 0)
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/values.h"

namespace rekon::test {

sLambda* compile(std::string_view source, double origin = 0);
sAnyval* run(sLambda* code);

// The result as the host shows it, and then any notes: `7 | 1 2`.
std::string evaluate(std::string_view source, double origin = 0);

struct Case {
  std::string_view source;
  std::string_view expected;
};

// Evaluates each case with the flow-graph passes and without them.
void expect_results(const std::vector<Case>& cases, double origin = 0);

// The calling form of `probe`, and the names of its hidden arguments. Either may be null.
void set_probe(const char* calling_form, const char* hidden = nullptr);

// What each instruction does: the name of the function that it calls, or else that of its opcode.
struct Listing {
  std::vector<std::string> all;
  std::vector<std::string> in_loops;  // Of the instructions that lie in a loop, an outer one too.
};
Listing listing(std::string_view source);

// The parameters of the lambda that the source compiler makes of `source` without an environment,
// each as `name@place`, or else the error that it throws, as `message@place`. With `by_scan`, as
// the scan for free names alone finds them.
std::string free_names(sAnyval* source, bool by_scan);

}  // namespace rekon::test
