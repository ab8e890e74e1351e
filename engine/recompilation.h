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

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "engine/action_context.h"
#include "platform/values/table_env.h"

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

// Room for the environment of recompilation_env, for a caller that uses it no longer than the room
// lives: then the environment of a few parameters, which most are, lies in the room, on the
// machine stack, where the collector sees it, rather than in a block of collector memory that
// would be garbage as soon as the expression has been compiled in it.
class RecompilationRoom {
 public:
  // Rows for `count` parameters, if they fit here; else none.
  std::span<TableEnv::Row> rows(std::size_t count) {
    return count <= kRows ? std::span(rows_).first(count) : std::span<TableEnv::Row>();
  }
  // The environment of rows that lie here.
  Environment* hold(std::span<TableEnv::Row> rows) { return &env_.emplace(rows); }

 private:
  static constexpr std::size_t kRows = 8;

  std::optional<TableEnv> env_;
  std::array<TableEnv::Row, kRows> rows_{};
};

// The environment that the form's code, run in `env`, hands Compile10, made without the code:
// each parameter's value under its name. Null where running the code would do more than compile the
// expression in it, which is where the form is not the plain one that emit_recompilation writes,
// or where a value is missing, an error or a range. It looks the parameters up in `env` in the
// code's order, unless `found` already holds what `env` answers for each; where it answers null,
// running the code looks them up again. With `room`, the environment may lie there.
Environment* recompilation_env(const ActionContext& context, const sCons* parameters,
                               sAnyval* expression, Environment* env,
                               std::span<sAnyval* const> found = {},
                               RecompilationRoom* room = nullptr);
// The same for the parameters in `parameters`, which need not be made into a list for it.
Environment* recompilation_env(const ActionContext& context, std::span<sAnyval* const> parameters,
                               sAnyval* expression, Environment* env,
                               std::span<sAnyval* const> found = {},
                               RecompilationRoom* room = nullptr);

}  // namespace rekon
