// The interned names of the expression language.
//
// Each row gives `x_STRING`, the text, and `x_sUnIdent`, the one identifier of that text in the
// process. An identifier read from a sheet is a record of its own, so compare those by name.
#pragma once

#include <string_view>

#include "interfaces/values.h"

namespace rekon {

// clang-format off
#define REKON_NAMES(X)                                    \
  /* Regions. */                                          \
  X(EVAL, "-EVAL")                                        \
  X(define, "-DEFINE")                                    \
  X(opt_define, "-OPT_DEFINE")                            \
  X(GLOBEQ, "-GLOBEQ")                                    \
  /* Names with a fixed meaning. */                       \
  X(placeholder, "-PLACEHOLDER")                          \
  X(not_available, "-NA")                                 \
  X(dotdot, "..")                                         \
  X(static_env, "-STATIC_ENV")                            \
  X(rest, "-REST")                                        \
  X(BREAK, "-BREAK")                                      \
  X(continue, "-CONTINUE")                                \
  X(ORIGIN, "ORIGIN")                                     \
  X(CWD, "CWD")                                           \
  /* Special forms. */                                    \
  X(compileliteral, "-COMPILE_LITERAL")                   \
  X(compileliteralwithdeps, "-COMPILE_LITERAL_WITH_DEPS") \
  X(evalliteral, "-EVAL_LITERAL")                         \
  X(funcliteral, "-FUNC_LITERAL")                         \
  X(return, "-return")                                    \
  X(sequence, "-sequence")                                \
  X(symbolic_eval, "-SYMBOLIC_EVAL")                      \
  X(symbolic_quote, "-SYMBOLIC_QUOTE")                    \
  X(symbolic_optimize, "-SYMBOLIC_OPTIMIZE")              \
  X(symbolic_switch, "-symbolic_switch")                  \
  X(numeric_eval, "-NUMERIC_EVAL")                        \
  X(pop_mode, "-POP_MODE")                                \
  X(vectorize, "-vectorize")                              \
  X(top_level_lambda, "-TOP_LEVEL_LAMBDA")                \
  X(range_loop_protect, "-RANGE_LOOP_PROTECT")            \
  X(raw_error, "-RAW_ERROR")                              \
  X(matrix_def, "-MATRIX_DEF")                            \
  X(UnitSwitch, "-UnitSwitch")                            \
  X(range_to_loop, "-RANGE_TO_LOOP")                      \
  X(range_to_loop_LHS, "-RANGE_TO_LOOP_LHS")              \
  X(range, "-range")                                      \
  X(ifblock, "-ifblock")                                  \
  X(lambda, "-lambda")                                    \
  X(let, "-let")                                          \
  X(localassign, "-localassign")                          \
  X(onerror, "-onerror")                                  \
  X(subscript, "-SUBSCRIPT")                              \
  X(while, "-while")                                      \
  X(for, "-for")                                          \
  X(sum_op, "-sum_op")                                    \
  X(prod_op, "-prod_op")                                  \
  X(and, "-AND")                                          \
  X(or, "-OR")                                            \
  X(plot, "-plot")                                        \
  /* Comparisons. */                                      \
  X(Equals, "-EQUALS")                                    \
  X(notequals, "-NOTEQUALS")                              \
  X(lthan, "-LTHAN")                                      \
  X(Lteq, "-LTEQ")                                        \
  X(gthan, "-GTHAN")                                      \
  X(Gteq, "-GTEQ")                                        \
  /* Functions that generated code calls. */              \
  X(plus, "-plus")                                        \
  X(sub, "-sub")                                          \
  X(mult, "-mult")                                        \
  X(div, "-div")                                          \
  X(colref, "-colref")                                    \
  X(originate, "-originate")                              \
  X(mkUnitedValue, "-mkUnitedValue")                      \
  X(mkMatrix, "-mkMatrix")                                \
  X(mkRange, "-mkRange")                                  \
  X(mkPair, "-mkPair")                                    \
  X(mkList, "-mkList")                                    \
  X(mkListOfUV, "-mkListOfUV")                            \
  X(mkListWithUnits, "-mkListWithUnits")                  \
  X(mkListAllowAllUnits, "-mkListAllowAllUnits")          \
  X(EvalBoolSequence, "-EvalBoolSequence")                \
  X(and_op, "-and_op")                                    \
  X(or_op, "-or_op")                                      \
  X(and_func, "-and_func")                                \
  X(or_func, "-or_func")
// clang-format on

#define REKON_DECLARE_NAME(name, text)          \
  inline constexpr char name##_STRING[] = text; \
  extern sIdentifier* const name##_sUnIdent;
REKON_NAMES(REKON_DECLARE_NAME)
#undef REKON_DECLARE_NAME

extern sString* const lambda_sString;

// Whether `value`, which may be null, is an identifier called `name`.
inline bool is_named(const sAnyval* value, std::string_view name) {
  const auto* identifier = as<sIdentifier>(value);
  return identifier != nullptr && identifier->name() == name;
}

}  // namespace rekon
