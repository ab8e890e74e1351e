// What the pack exports: a descriptor for each function, and its registration.
#include "flowpack/solver.h"
#include "platform/functions/pack.h"

namespace rekon {
namespace {

constexpr GUID kPackId{0x5be1c7a90d34f286, 0xa47e29d6c1803bf5};

// Names count their terminator; programs do not.
template <std::size_t N>
constexpr sString name_record(const char (&text)[N]) {
  // N includes the closing zero, so "TOL" gets a length of 4.
  return {{}, {text, N}};
}
template <std::size_t N>
constexpr sString program_record(const char (&text)[N]) {
  return {{}, {text, N - 1}};
}

// The calling forms, which require the arguments that they name to be dimensionless.
sString all_dimensionless = name_record("-VDimless");
// The lambda binds five arguments, while Bulstoer and Rkadapt have an arity of six: the sixth is
// the hidden TOL. The function lbd is bound but left out of the -VDimless list.
sString short_form = program_record(" (%lambda (v n1 n2 i lbd) (-VDimless v n1 n2 i) )");
// Binds all seven arguments of rkadapt, which has no hidden one, and leaves only the function lbd1
// out of the list.
sString long_form = program_record(" (%lambda (v n1 n2 a lbd1 k s) (-VDimless v n1 n2 a k s)) ");

// The solver is a template argument, so each one gets an entry point of its own that needs no
// lookup. The arguments are gathered in order into an array on this frame, so nothing may hold on
// to that array after run returns.
template <const Solver& solver, class... Values>
sAnyval* exec(UfxCallContext* context, Values... values) {
  sAnyval* const arguments[] = {values...};
  return solver.run({context, arguments});
}

// Ignores its index, so that expanding a sequence of indices writes sAnyval* once for each
// argument.
template <std::size_t>
using Argument = sAnyval*;

// Turns an arity into a function with that many parameters: the 2 of multigrid gives exec<solver,
// sAnyval*, sAnyval*>. The arity in the table thus fixes how many arguments reach run.
template <const Solver& solver, std::size_t... I>
UfxEntry entry_of(std::index_sequence<I...>) {
  return &exec<solver, Argument<I>...>;
}

}  // namespace

// Name, arity with the hidden arguments, signature, hidden arguments, calling form, argument kinds.
// clang-format off
#define REKON_SOLVERS(X)                                                                          \
  X(multigrid, 2, Any_Any_to_Mat, nullptr, nullptr,                                               \
    "anyval, anyval, matrix")                                                                     \
  X(Bulstoer, 6, Any_Any_Any_Any_Any_Any_to_Any, &TOLLIST, &short_form,                           \
    "anyval, anyval, anyval, anyval, anyval,anyval, matrix")                                      \
  X(bvalfit, 9, Any_Any_Any_Any_Any_Any_Any_Any_Any_to_Any, nullptr, &all_dimensionless,          \
    "anyval, anyval anyval anyval anyval anyval anyval, anyval, anyval, matrix")                  \
  X(Rkadapt, 6, Any_Any_Any_Any_Any_Any_to_Any, &TOLLIST, &short_form,                            \
    "matrix, complex, complex, complex, function, complex, matrix")                               \
  X(bulstoer, 7, Any_Any_Any_Any_Any_Any_Any_to_Any, nullptr, &all_dimensionless,                 \
    "matrix, complex, complex, complex, function, complex, matrix")                               \
  X(relax, 8, Any_Any_Any_Any_Any_Any_Any_Any_to_Any, nullptr, nullptr,                           \
    "anyval, anyval, anyval, anyval, anyval, anyval, anyval, anyval, matrix")                     \
  X(rkadapt, 7, Any_Any_Any_Any_Any_Any_Any_to_Any, nullptr, &long_form,                          \
    "anyval, anyval, anyval, anyval, anyval, anyval, anyval")                                     \
  X(rkfixed, 5, Any_Any_Any_Any_Any_to_Any, nullptr, nullptr,                                     \
    "anyval, anyval, anyval, anyval, anyval")                                                     \
  X(sbval, 6, Any_Any_Any_Any_Any_Any_to_Any, nullptr, nullptr,                                   \
    "matrix, complex, complex, function, function, function, matrix")                             \
  X(Stiffb, 7, Any_Any_Any_Any_Any_Any_Any_to_Any, &TOLLIST, nullptr,                             \
    "anyval, anyval, anyval, anyval, anyval, anyval, anyval, anyval")                             \
  X(Stiffr, 7, Any_Any_Any_Any_Any_Any_Any_to_Any, &TOLLIST, nullptr,                             \
    "anyval, anyval, anyval, anyval, anyval, anyval, anyval, matrix")                             \
  X(stiffb, 8, Any_Any_Any_Any_Any_Any_Any_Any_to_Any, nullptr, nullptr,                          \
    "anyval, anyval, anyval, anyval, anyval, anyval, anyval, anyval, anyval")                     \
  X(stiffr, 8, Any_Any_Any_Any_Any_Any_Any_Any_to_Any, nullptr, nullptr,                          \
    "anyval, anyval, anyval, anyval, anyval, anyval, anyval, anyval, anyval")

// The token is the exported name, letter for letter, and REKON_DESCRIPTOR also builds the name of
// the solver object from it. Rkadapt and rkadapt, which differ only in case, are separate
// functions.
#define REKON_NAME(name, ...) sString string_##name = name_record(#name);
#define REKON_DESCRIPTOR(name, arity, signature, hidden, form, kinds)   \
  {signature, hidden, kFunctionIgnoresVectorize, &string_##name, kinds, \
   entry_of<name##_solver>(std::make_index_sequence<arity>()), form},

extern "C" {
// The strings come first because each descriptor takes the address of its own.
REKON_SOLVERS(REKON_NAME)
sString string_TOL = name_record("TOL");
sIdentifier identifier_TOL{{}, 0, &string_TOL, kIdentifierUnresolved, {}, nullptr, nullptr};
// A list of one cell, ended by null. A descriptor that points to it counts TOL in its arity:
// Stiffr has 7, of which the user writes 6.
sCons TOLLIST{&identifier_TOL, nullptr};

sUfxFuncInfo theUfx[] = {REKON_SOLVERS(REKON_DESCRIPTOR)};
// A const at namespace scope has internal linkage unless it is declared extern, even inside these
// braces, and the count could then not be linked to from elsewhere.
extern const int numFuncs = std::size(theUfx);
}
// clang-format on

}  // namespace rekon

REKON_PACK_REGISTRATION(rekon::kPackId)
