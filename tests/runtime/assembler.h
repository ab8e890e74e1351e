// Byte code written by hand, and an evaluator to run it.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/execute.h"

namespace rekon::test {

using Values = std::initializer_list<sAnyval*>;

enum class Shortcuts { kOn, kOff };

// The lambda that `text` spells, as in
//
//   (fn 1 2  ($2 -mult $1 $1)  (_ branch_if @done $2)  (_ return %0)  @done  (_ return $2))
//
// After its arity and size come labels and instructions. An instruction is a destination (`_` for
// none), an operation, and operands. The operation is an opcode's name or a built-in; `units`
// before a built-in makes a unit call. `$2^1` is slot 2 one level out, and `%0` is `values[0]`. A
// nested `closure` captures the frame, and the last parameter of a `variadic` collects the rest.
// The location of an instruction is its number in the text, from 1.
sLambda* assemble(std::string_view text, Values values = {}, Shortcuts shortcuts = Shortcuts::kOn);

// A function of the function manager.
sFunction* built_in(const char* name);

// A function of `arity` arguments, or a variadic one for 0.
sFunction* native(const char* name, int arity, UfxEntry entry, unsigned char flags = 0);

// An evaluator and its surroundings, to be made on the machine stack.
struct Machine {
  explicit Machine(IContinue* sink = nullptr, IOvxComponent* symbolic = nullptr,
                   sAnyval* default_environment = nullptr,
                   sAnyval* alternate_environment = nullptr);

  // The result of `f`, with units.
  sAnyval* call(sAnyval* f, Values arguments = {});

  int seed = 1;
  Execute evaluator;
};

}  // namespace rekon::test
