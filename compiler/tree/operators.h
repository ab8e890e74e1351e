// The built-in functions that the compiler knows something about.
#pragma once

#include <string_view>

#include "compiler/tree/nodes.h"

namespace rekon {

// Such a call may still fail: two equal calls of div can share one result, and an unused one can
// go, but moving one to a path that did not have it could raise a new error. For that a pass has
// to ask for kCallTotal as well.
inline constexpr int kPure = kCallPure | kCallRepeatable;
// This is also what a proven check amounts to. The method asn_apply::flags adds kCallPure and
// kCallTotal to the flags of the function, so a kCheck call, which has 2, comes to 2 | 1 | 8 = 11,
// the value of kTotal, and may then be dropped like any other call that cannot fail.
inline constexpr int kTotal = kPure | kCallTotal;
// Being repeatable, a second check of the same arguments adds nothing once the first has passed,
// and fold_call may work it out when the arguments are constants. If the check fails there,
// FoldUfxCall gives null and the call stays in the code to raise its error at run time.
inline constexpr int kCheck = kCallRepeatable;  // Run for its error, so never dropped.
// A check that answers with a unit which would pass it again with the same answer. Checking the
// result of Dimless with Dimless once more therefore changes nothing. The flag is a promise about
// every argument position, so a check whose result cannot stand in for any of its arguments
// belongs under kCheck.
inline constexpr int kFitting = kCheck | kCallIdempotent;
// Here the same arguments give the same element only as long as the array origin stays the same:
// index 1 is the first element with origin 1 and the second with origin 0. Code that relies on
// kCallRepeatable has to look at kCallIndexes too, as fold_call does when it refuses such calls
// even if all their arguments are constants.
inline constexpr int kGetter = kPure | kCallIndexes;
// The flags come to 1 | 2 | 64 | 128 = 195, so these calls count as pure although they may write
// into their second argument. Their effect is meant to be seen through the matrix they answer
// with, which is why an unused one may be dropped. Asking for kCallPure alone does not rule out a
// write; kCallStores has to be tested for that. The kCallIndexes that comes with kGetter also
// keeps fold_call from running a setter on a constant matrix.
inline constexpr int kSetter = kGetter | kCallStores;
// The next statement can still be reached, so the call may have a result that is used there, as
// iterate does. With neither kCallPure nor kCallRepeatable set, it may not be dropped or shared.
inline constexpr int kFork = kCallEndsBlock;
// NormalizeApply emits a call with kCallNoReturn without a target and hands a literal zero to the
// code around it. An operator that can go on at the next statement must therefore not be given
// kExit, since its result would be lost; it belongs under kFork.
inline constexpr int kExit = kCallEndsBlock | kCallNoReturn;

// X(name, name with the function manager, opcode or 0, flags, signature, whether a function record
// of that name is this operator; the others are made by the compiler alone)
//
// An element of a matrix may have a unit of its own, so what reads one gives a united value.
// clang-format off
#define REKON_OPERATORS(X)                                                                   \
  X(uv,                "-mkUnitedValue",          0,  kPure,    value_to_uv,    true)        \
  X(value_of,          "-ValueOf",                0,  kTotal,   uv_to_value,    true)        \
  X(unit_of,           "-ExtractUnit",            0,  kTotal,   uv_to_unit,     true)        \
  /* Units. */                                                                               \
  X(Dimless,           "-VDimless",               0,  kFitting, unit_to_unit,   true)        \
  X(Dimless1,          "-VDimless",               45, kFitting, unit_to_unit,   false)       \
  X(uvDimless1,        "-uvDimless1",             0,  kCheck,   uv_to_unit,     false)       \
  X(EqDims,            "-EqDims",                 0,  kFitting, unit_to_unit,   true)        \
  X(EqDimsDimless,     "-EqDimsDimless",          0,  kCheck,   unit_to_unit,   true)        \
  X(DimsLikeMult,      "-DimsLikeMult",           0,  kTotal,   unit_to_unit,   true)        \
  X(DimsLikeDiv,       "-DimsLikeDiv",            0,  kTotal,   unit_to_unit,   true)        \
  X(uvDimsLikePower,   "-DimsLikePower",          0,  kCheck,   uv_to_unit,     true)        \
  X(uvDimsLikeRoot,    "-uvDimsLikeRoot",         0,  kCheck,   uv_to_unit,     true)        \
  X(DimsLikePower,     "-DimsLikePower",          0,  kPure,    value_to_unit,  false)       \
  X(DimsLikeRoot,      "-DimsLikeRoot",           0,  kPure,    value_to_unit,  false)       \
  X(DimsLikeMkMatrix,  "-DimsLikemkMatrix",       0,  kCheck,   unit_to_unit,   true)        \
  X(DimsLikeSolveHack, "-DimsLikeSolveHack",      0,  kCheck,   unit_to_unit,   true)        \
  X(setArefDims,       "-SetArefDims",            0,  kCheck,   value_to_unit,  true)        \
  X(StripUnit,         "-StripUnit",              0,  kTotal,   unit_to_unit,   true)        \
  X(uvAbsUnit,         "-uvAbsUnit",              0,  kCheck,   uv_to_unit,     true)        \
  X(AbsUnit,           "-AbsUnit",                0,  kCheck,   uv_to_unit,     false)       \
  X(LambdaUnitOf,      "-LambdaUnitOf",           0,  kPure,    uv_to_uv,       true)        \
  /* Arithmetic. */                                                                          \
  X(plus,              "-plus",                   0,  kPure,    value_to_value, true)        \
  X(minus,             "-sub",                    0,  kPure,    value_to_value, true)        \
  X(mult,              "-mult",                   0,  kPure,    value_to_value, true)        \
  X(div,               "-div",                    0,  kPure,    value_to_value, true)        \
  X(power,             "-better_POWER",           0,  kPure,    value_to_value, true)        \
  X(Neg,               "-NEG",                    0,  kPure,    value_to_value, true)        \
  X(sqrt,              "-sqrt",                   0,  kPure,    value_to_value, true)        \
  X(SmartInteg,        "SmartInteg",              0,  kCallCallsBack, uv_to_uv, true)        \
  X(rnd,               "rnd",                     0,  0,        value_to_value, true)        \
  X(time,              "time",                    0,  0,        value_to_value, false)       \
  /* Arrays, lists and ranges. */                                                            \
  X(mkMatrix,          "-mkMatrix",               0,  kPure,    value_to_value, true)        \
  X(mkList,            "-mkList",                 0,  kTotal,   value_to_value, true)        \
  X(mkListOfUV,        "-mkListOfUV",             0,  kTotal,   uv_to_value,    true)        \
  X(mkRange,           "-mkRange",                0,  kPure,    value_to_value, false)       \
  X(rows,              "rows",                    0,  kPure,    value_to_value, false)       \
  X(cols,              "cols",                    0,  kPure,    value_to_value, false)       \
  X(aref_1,            "-aref1",                  34, kGetter,  value_to_uv,    true)        \
  X(aref_2,            "-aref2",                  34, kGetter,  value_to_uv,    true)        \
  X(colref,            "-colref",                 0,  kGetter,  value_to_value, true)        \
  X(setAref1,          "-set_aref1",              0,  kSetter,  value_to_value, true)        \
  X(setAref2,          "-set_aref2",              0,  kSetter,  value_to_value, true)        \
  X(setcol,            "-set_colref",             0,  kSetter,  value_to_value, true)        \
  X(setSymAref,        "-set_symbolic_subscript", 0,  kSetter,  value_to_value, true)        \
  X(set_origin,        "set_origin",              38, 0,        value_to_value, false)       \
  X(share,             "load_shared",             17, kCallTotal, uv_to_uv,     false)       \
  /* Control. */                                                                             \
  X(iterator,          "iterator",                24, 0,        value_to_value, false)       \
  X(FirstOf,           "FirstOf",                 35, 0,        value_to_uv,    false)       \
  X(iterate,           "iterate",                 23, kFork,    value_to_uv,    false)       \
  X(branch,            "branch",                  22, kExit,    uv_to_value,    false)       \
  X(branch_if,         "branch_if",               18, kFork,    value_to_value, false)       \
  X(branch_if_not,     "branch_if_not",           19, kFork,    value_to_value, false)       \
  X(set_trap,          "set_trap",                25, kFork,    value_to_value, false)       \
  X(clr_trap,          "clr_trap",                26, kExit,    value_to_value, false)       \
  X(return,            "return",                  36, kExit,    uv_to_uv,       false)       \
  X(error,             "error",                   0,  kExit,    value_to_value, false)       \
  /* Known by name, though no form of the language is translated to them. */                 \
  X(quote,             "quote",                   15, kTotal,   value_to_value, false)       \
  X(available,         "-available",              0,  kTotal,   value_to_value, false)       \
  X(final_iterand,     "final_iterand",           33, kPure,    value_to_uv,    false)       \
  X(branch_else,       "branch_else",             20, kFork,    value_to_value, false)       \
  X(branch_if_empty,   "branch_if_empty",         21, kFork,    value_to_value, false)       \
  X(not_empty,         "not_empty",               0,  kFork,    value_to_value, false)
// clang-format on

#define REKON_DECLARE_OPERATOR(name, ...) extern asn_operator asn_op_##name;
// Each operator is a single global object outside the arena, and asn_apply::calls recognises it by
// address. Dimless and Dimless1 thus stay distinct to MatchApplyOf although they share an external
// name, and only the first, with opcode 0, can be folded by fold_call. The objects are not const,
// because FunctionValue fills in their records later. A new row in the table is declared here and
// defined in operators.cpp without further work; where its external name is already taken, only
// one of the rows should set in_lookup, as the lookup table keeps the first it meets.
REKON_OPERATORS(REKON_DECLARE_OPERATOR)
#undef REKON_DECLARE_OPERATOR

inline asn_apply* MakeBranch(asn* label) { return MakeApply(&asn_op_branch, {label}); }

// The operator that a function record of this name stands for, or null.
asn_operator* FindOperatorBySymbolName(std::string_view name);

// The function's record; an operator gets its own from the function manager, once. Null when the
// manager does not know it.
sFunction* FunctionValue(asn_function& function);

}  // namespace rekon
