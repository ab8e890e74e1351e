// The keywords of the language. With any other number of arguments a keyword is an ordinary name.
#include <algorithm>
#include <array>
#include <cstdint>

#include "compiler/source/source_compiler.h"

namespace rekon {
namespace {

enum SymbolicFlags : char { kEvaluate = 1, kQuote = 3, kOptimize = 5 };

}  // namespace

sAnyval* SourceCompiler::CompileSymbolicEval(sAnyval* source, char flags) {
  return Make<aSymbolicEval>(CompileWith(&CompileState::symbolic, true, source), flags);
}

sAnyval* SourceCompiler::CompileNumericEval(sAnyval* source) {
  return Make<aNumericEval>(CompileWith(&CompileState::symbolic, false, source));
}

sAnyval* SourceCompiler::CompileVectorize(sAnyval* source) {
  return Make<aVectorize>(CompileWith(&CompileState::vectorized, true, source));
}

SourceCompiler::FormCompiler SourceCompiler::FindSpecialForm(std::string_view keyword,
                                                             int argument_count) {
  struct SpecialForm {
    int argument_count;
    std::string_view keyword;
    FormCompiler compile;
  };
  // In a row, `c` is the compiler and `f` the form.
#define FORM(count, keyword, ...)                                                     \
  {                                                                                   \
    count, keyword, [](SourceCompiler& c, const Form& f) -> sAnyval* { __VA_ARGS__; } \
  }

  // clang-format off
  static constexpr SpecialForm kForms[] = {
    // Wrappers that leave no trace. Some compile a part only for the free names in it.
    FORM(1, "-PARENS",                return c.Compile(f[0])),
    FORM(1, top_level_lambda_STRING,  return c.Compile(f[0])),
    FORM(2, range_to_loop_STRING,     return c.Compile(f[0])),
    FORM(2, range_to_loop_LHS_STRING, return c.Compile(f[0])),
    FORM(9, mkUnitedValue_STRING,     return c.Compile(f[0])),
    FORM(2, UnitSwitch_STRING,        c.Compile(f[0]); return c.Compile(f[1])),

    // Literals.
    FORM(1, "-CompileError",       throw CompileError{c.AsConstant(f[0])}),
    FORM(1, compileliteral_STRING, return c.Make<aEvalLiteral>(f[0])),
    FORM(1, evalliteral_STRING,    return c.Make<aEvalLiteral>(c.Compile(f[0]))),
    FORM(1, funcliteral_STRING,    return c.CompileAs(Role::kFunction, f[0])),
    FORM(1, compileliteralwithdeps_STRING,
         c.Compile(f[0]); return c.Make<aEvalLiteral>(f[0])),

    // Modes.
    FORM(1, symbolic_eval_STRING,     return c.CompileSymbolicEval(f[0], kEvaluate)),
    FORM(1, symbolic_quote_STRING,    return c.CompileSymbolicEval(f[0], kQuote)),
    FORM(1, symbolic_optimize_STRING, return c.CompileSymbolicEval(f[0], kOptimize)),
    FORM(1, numeric_eval_STRING,      return c.CompileNumericEval(f[0])),
    FORM(2, symbolic_switch_STRING,   return c.Compile(f[c.state_.symbolic ? 0 : 1])),
    FORM(1, pop_mode_STRING,          return c.Make<aPopMode>(c.Compile(f[0]))),
    FORM(1, vectorize_STRING,         return c.CompileVectorize(f[0])),

    // Marks on free names.
    FORM(1, range_loop_protect_STRING, return c.CompileAllProtected(Role::kPlain, f[0])),
    FORM(2, range_loop_protect_STRING, return c.CompileProtected(f[0], f[1])),
    FORM(1, raw_error_STRING,  return c.CompileWith(&CompileState::raw_error, true, f[0])),
    FORM(1, matrix_def_STRING, return c.CompileWith(&CompileState::matrix_definition, true, f[0])),

    // Bindings.
    FORM(2, lambda_STRING,      return c.CompileLambda(0, f[0], f[1])),
    FORM(3, lambda_STRING,      return c.CompileLambda(c.MarkerFlags(f[0]), f[1], f[2])),
    FORM(2, let_STRING,         return c.CompileLet(f[0], f[1])),
    FORM(2, localassign_STRING, return c.CompileLocalAssign(f)),

    // Control.
    FORM(1, sequence_STRING, return c.CompileSequence(f)),
    FORM(1, return_STRING,   return c.Make<aReturn>(c.Compile(f[0]))),
    FORM(2, ifblock_STRING,  return c.CompileIfBlock(f[0], f[1])),
    FORM(2, onerror_STRING,  return c.CompileOnError(f[0], f[1])),
    FORM(2, and_STRING,      return c.CompileAndOr(f, and_op_sUnIdent, and_func_sUnIdent)),
    FORM(2, or_STRING,       return c.CompileAndOr(f, or_op_sUnIdent, or_func_sUnIdent)),
    FORM(2, while_STRING,    return c.CompileWhile(f[0], f[1])),
    FORM(3, for_STRING,      return c.CompileFor(f[0], f[1], f[2], nullptr)),
    FORM(4, for_STRING,      return c.CompileFor(f[0], f[1], f[2], f[3])),
    FORM(5, for_STRING,
         sAnyval* range = c.ListAt(f.location, range_sUnIdent, f[1], f[2], f[3]);
         return c.CompileFor(f[0], range, f[4], nullptr)),

    // Arrays, ranges and plots.
    FORM(2, subscript_STRING, return c.CompileSubscript(f)),
    FORM(2, range_STRING,     return c.CompileRange(f[0], nullptr, f[1], f.location)),
    FORM(3, range_STRING,     return c.CompileRange(f[0], f[1], f[2], f.location)),
    FORM(2, sum_op_STRING,    return c.CompileRangeOperator(f, sum_op_sUnIdent)),
    FORM(2, prod_op_STRING,   return c.CompileRangeOperator(f, prod_op_sUnIdent)),
    FORM(22, plot_STRING,     return c.CompilePlot(f)),
  };
  // clang-format on
#undef FORM

  // The forms whose keywords have the same length lie together, in the order of the table, so that
  // a name is compared only with the few keywords of its own length.
  struct ByLength {
    std::array<std::uint8_t, std::size(kForms)> forms{};
    std::array<std::uint8_t, 33> starts{};  // Of each length; those from the last share its end.
  };
  static constexpr ByLength kByLength = [] {
    ByLength index;
    std::size_t next = 0;
    for (std::size_t length = 0; length + 1 < index.starts.size(); ++length) {
      index.starts[length] = static_cast<std::uint8_t>(next);
      for (std::size_t form = 0; form < std::size(kForms); ++form) {
        if (kForms[form].keyword.size() == length) {
          index.forms[next++] = static_cast<std::uint8_t>(form);
        }
      }
    }
    index.starts.back() = static_cast<std::uint8_t>(next);
    return index;
  }();
  static_assert(std::ranges::all_of(kForms, [](const SpecialForm& form) {
    return !form.keyword.empty() && form.keyword.size() + 1 < kByLength.starts.size();
  }));

  if (keyword.size() + 1 >= kByLength.starts.size()) return nullptr;
  for (std::size_t at = kByLength.starts[keyword.size()]; at < kByLength.starts[keyword.size() + 1];
       ++at) {
    const SpecialForm& form = kForms[kByLength.forms[at]];
    // Most names differ from the keywords of their length at the last letter, which is quicker to
    // look at than the whole keyword.
    if (form.argument_count == argument_count && form.keyword.back() == keyword.back() &&
        form.keyword == keyword) {
      return form.compile;
    }
  }
  return nullptr;
}

}  // namespace rekon
