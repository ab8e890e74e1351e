/*
 * Checks how the solvers of libflowpack.so answer bad arguments and bad results from user
 * functions, and what their exported table says of them. The larger tests define names in the
 * fixture and then compare a list of expressions with their outcomes as text. An error appears as
 * its message, then @ and an argument number, which is 0 where no argument is named.
 */
#include "platform/com/registry.h"
#include "platform/values/constructors.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "tests/fixtures/fixtures.h"
#include "tests/flowpack/solver_test.h"

namespace rekon::test {
namespace {

class Arguments : public SolverTest {
 protected:
  void expect(std::initializer_list<std::pair<const char*, const char*>> cases) {
    for (const auto& [text, expected] : cases) EXPECT_EQ(outcome(text), expected) << text;
  }
};

TEST_F(Arguments, OnlyTheSolversAtFixedIntervalsTakeTheWorksheetsTolerance) {
  for (const std::string name :
       {"multigrid", "Bulstoer", "bvalfit", "Rkadapt", "bulstoer", "relax", "rkadapt", "rkfixed",
        "sbval", "Stiffb", "Stiffr", "stiffb", "stiffr"}) {
    const sUfxFuncInfo* row = descriptor(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->_flags, kFunctionIgnoresVectorize) << name;
    EXPECT_EQ(row->english_name->data.len, std::ssize(name) + 1) << name;
    // Capitals sort before 'a' in ASCII, so Rkadapt must carry the hidden TOL and rkadapt must
    // not.
    EXPECT_EQ(row->_hidden_args && is_named(row->_hidden_args->_hd, "TOL"), name[0] < 'a') << name;
  }
}

TEST_F(Arguments, TheExportedTableHasEveryRowInPlaceWithItsCallingForm) {
  // The calling form is the text in _Unit: either a program, compared down to its outer blanks, or
  // the bare name -VDimless. kNone stands for a null pointer, not for empty text.
  constexpr const char* kNone = nullptr;
  constexpr const char* kShort = " (%lambda (v n1 n2 i lbd) (-VDimless v n1 n2 i) )";
  constexpr const char* kLong = " (%lambda (v n1 n2 a lbd1 k s) (-VDimless v n1 n2 a k s)) ";
  constexpr const char* kDimless = "-VDimless";
  const struct {
    const char* name;
    int arity;
    const char* form;
  } rows[] = {
      {"multigrid", 2, kNone}, {"Bulstoer", 6, kShort},   {"bvalfit", 9, kDimless},
      {"Rkadapt", 6, kShort},  {"bulstoer", 7, kDimless}, {"relax", 8, kNone},
      {"rkadapt", 7, kLong},   {"rkfixed", 5, kNone},     {"sbval", 6, kNone},
      {"Stiffb", 7, kNone},    {"Stiffr", 7, kNone},      {"stiffb", 8, kNone},
      {"stiffr", 8, kNone},
  };
  const auto* count = static_cast<const int*>(library_export("libflowpack.so", "numFuncs"));
  const auto* table = static_cast<const sUfxFuncInfo*>(library_export("libflowpack.so", "theUfx"));
  ASSERT_NE(count, nullptr);
  ASSERT_NE(table, nullptr);
  // Has to stop the test on a mismatch, because the loop below would read past the end of a
  // shorter table.
  ASSERT_EQ(*count, std::ssize(rows));
  for (int i = 0; const auto& [name, arity, form] : rows) {
    const sUfxFuncInfo& row = table[i++];
    SCOPED_TRACE(name);
    // Compares addresses: the descriptor found by name has to be this row of the exported table
    // and not a copy of it.
    EXPECT_EQ(&row, descriptor(name));
    EXPECT_EQ(row.arity(), arity);
    EXPECT_TRUE(row.Execute);
    if (form == nullptr) {
      EXPECT_EQ(row._Unit, nullptr);
      continue;
    }
    ASSERT_NE(row._Unit, nullptr);
    EXPECT_EQ(row._Unit->text(), form);
    // A name counts its terminator, and a program does not.
    EXPECT_EQ(row._Unit->data.len, std::ssize(std::string_view(form)) + (form == kDimless));
  }
}

TEST_F(Arguments, OfInitialValueProblems) {
  // f answers y itself, so a start at zero stays at exactly zero. That lets accepted cases be
  // compared as text: in [0 0; 3000000000 0] each row is the point and then the unknown.
  define_raw("f", [](sAnyval*, sAnyval* y) { return y; });
  define_value("builtin", aFunction::mk(gc(), descriptor("multigrid")));
  define_value("failed", aError::mk(gc(), "earlier"));
  // 3e9 is refused as a number of steps, which must fit an int, but passes as an end point.
  // Bulstoer solves 8 equations and refuses 9, while Stiffb refuses 8 already. The same two faults
  // can give different answers: with 0 steps and a tolerance of 1e-17, Rkadapt complains of TOL
  // and Bulstoer of the steps, so the solvers cannot share one order of checks.
  expect({
      {"(rkfixed \"y\" 0 1 1 f)", "UfxMustBeScalarOrVector @1"},
      {"(rkfixed (zeros 3 0) 0 1 1 f)", "UfxMustBeScalarOrVector @1"},
      {"(Rkadapt (zeros 2 2) 0 1 1 f 1)", "UfxMustBeScalarOrVector @1"},
      {"(rkfixed (matrix 2 1 1 \"y\") 0 1 1 f)", "may not be nested @1"},
      {"(rkfixed 1i 0 f 1 f)", "non-scalar value @3"},
      {"(rkfixed (matrix 2 1 0 1i) 0 0 1 f)", "must be real @1"},
      {"(rkfixed 1 2 2 0.5 f)", "end points cannot be the same @3"},
      {"(rkfixed 1 0 1 0.5 f)", "must be integer @4"},
      {"(rkfixed 1 0 1 3e9 f)", "integer too large @4"},
      {"(rkfixed 1 0 1 -1e308 f)", "integer too small @4"},
      {"(rkfixed 1 0 1 1e-11 f)", "must be positive @4"},
      {"(rkfixed 0 0 3e9 1 f)", "[0 0; 3000000000 0]"},
      {"(rkfixed 1 0 1 1 builtin)", "must be function @5"},
      {"(Bulstoer 0 0 1 1 builtin 1)", "[0 0; 1 0]"},
      {"(bulstoer 0 0 1 1 builtin 2 0)", "[0 0; 1 0]"},
      {"(Rkadapt 1 0 1e307 1 f 1)", "overflow @0"},
      {"(Rkadapt 1 0 1 0 f 1e-17)", "illegal TOL @0"},
      {"(Rkadapt 1 0 1 0 f 1)", "must be positive @4"},
      {"(Bulstoer 1 0 1 0 f 1e-17)", "must be positive @4"},
      {"(Bulstoer 1 1e308 1 1 f 1)", "overflow @0"},
      {"(Bulstoer 1 0 1 1i f 1)", "must be real @4"},
      {"(Bulstoer 1 failed 1 1 f 1)", "earlier @2"},
      {"(Bulstoer (zeros 8 1) 0 1 1 f 1)", "[0 0 0 0 0 0 0 0 0; 1 0 0 0 0 0 0 0 0]"},
      {"(Bulstoer (zeros 9 1) 0 1 1 f 1)", "cannot solve more than 8 equations @5"},
      {"(Stiffb (zeros 8 1) 0 1 1 f f 1)", "cannot solve more than 8 equations @5"},
      {"(Stiffb 1 0 1 1 f f f)", "illegal TOL @0"},
      {"(Stiffr 1 0 1 1 f 2 1)", "must be function @6"},
      {"(rkadapt 1 0 0 1 f 2 1i)", "must be real @7"},
      {"(rkadapt 1 0 1 -1 f 2 0)", "must be positive @4"},
      {"(rkadapt 1 0 1 1e-17 f 2 0)", "must be >= 10.0^-16 @4"},
      {"(rkadapt 1 0 1 1 f 1e308 0)", "integer too large @6"},
      {"(rkadapt 1 0 1 1 f 10001 0)", "must be <= 10000 @6"},
      {"(rkadapt 1 0 1 1 f 1 0)", "must be >= 2 @6"},
      {"(bulstoer 1 0 0 1 f 2 1i)", "end points cannot be the same @3"},
      {"(bulstoer 1 0 1 -1 f 2 0)", "must be >= 10.0^-16 @4"},
      {"(bulstoer 1 0 1 1 f 2.5 0)", "must be integer @6"},
      {"(bulstoer 1 0 1 1 f 1e308 0)", "must be <= 10000 @6"},
      {"(stiffb 1 0 1 1 f f 1 1i)", "must be real @8"},
      {"(stiffb (zeros 8 1) 0 1 1 f f 2 0)", "cannot solve more than 8 equations @5"},
      {"(stiffr 1 0 1 1 f f 1 1i)", "must be >= 2 @7"},
      {"(stiffr 1 0 1e-307 1 f f 2 0)", "overflow @0"},
      // The order of the checks, where two arguments are at fault.
      {"(Rkadapt 1 0 1 1 builtin 1)", "must be function @5"},
      {"(Rkadapt 1 1e307 1e307 1 f 1)", "overflow @0"},
      {"(Bulstoer 1 0 1 1 builtin \"t\")", "illegal TOL @0"},
      {"(Stiffb 1 0 1 0 f f 1e-17)", "must be positive @4"},
      {"(bulstoer 1 0 1 1i f 2 1i)", "must be real @7"},
      {"(bulstoer 1 0 1 1 builtin 2 \"s\")", "non-scalar value @7"},
      {"(stiffb 1 0 0 1 f f 2 1i)", "must be real @8"},
      {"(stiffb 1 0 1 1 f f failed 0)", "non-scalar value @7"},
      {"(stiffr failed 0 1 1 f f 2 0)", "earlier @1"},
      {"(stiffr 1 0 1 1 f f failed 0)", "earlier @7"},
      {"(stiffr 1 0 1e-307 1 f f 2 1i)", "must be real @8"},
  });
  // One step gives two rows, so 2147483647 steps would need 2147483648, one more than a 32-bit int
  // can hold. call() hands back a pointer, so the answer must be the shared error object itself.
  EXPECT_EQ(call("(rkfixed 1 0 1 2147483647 f)"), sError_OutOfMemory);
  EXPECT_EQ(call("(Bulstoer 1 0 1 1e9 f 1)"), sError_OutOfMemory);
}

TEST_F(Arguments, OfBoundaryValueAndEllipticProblems) {
  define_constant("f", "(zeros 2 1)");
  define_value("v", column({1}));
  // g fills the places whose check is not the one in question. At 3 by 3 it is too small for
  // multigrid, so (multigrid g 1i) also shows that the type of the second argument is looked at
  // before the size of the first.
  define_value("g", call("(zeros 3 3)"));
  // The side less one must be a power of two: 6 fails with 5, and 5 passes with 4. In the bvalfit
  // case that succeeds, the ends descend from 1e-170 to 0 with the fitting point halfway. The
  // product of its two distances would be 2.5e-341, which a double rounds to 0, so its sign cannot
  // tell whether the point lies between them.
  expect({
      {"(sbval 1 0 1 f f f)", "must be vector @1"},
      {"(sbval v 0 1 f f 1)", "must be function @6"},
      {"(sbval (zeros 3 1) 0 1 f f f)", "too many unknowns @1"},
      {"(bvalfit v (matrix 1 1 1i) 0 1 0.5 f f f f)", "must be real @2"},
      {"(bvalfit v v 1 1 1 f f f f)", "end points cannot be the same @3"},
      {"(bvalfit v v 0 1 0 f f f f)", "fitting point must be between end points @5"},
      {"(bvalfit v v 1e-170 0 5e-171 f f f f)", "[1 1]"},
      {"(multigrid 1 1)", "must be array @1"},
      {"(multigrid (zeros 5 4) 1)", "must be square @1"},
      {"(multigrid (matrix 2 2 0 0 0 g) 1i)", "may not be nested @1"},
      {"(multigrid g 1)", "dimensions must be > 4 @1"},
      {"(multigrid (zeros 6 6) 1)", "(rows-1) must be a power of 2 @1"},
      {"(multigrid (zeros 5 5) 2.5)", "must be integer @2"},
      {"(multigrid (zeros 5 5) 3e9)", "integer too large @2"},
      {"(multigrid (zeros 5 5) 0)", "must be positive @2"},
      {"(sbval v 0 \"x\" f f f)", "non-scalar value @3"},
      {"(bvalfit v 1 0 1 0.5 f f f f)", "must be vector @2"},
      {"(bvalfit v v 0 1 \"x\" f f f f)", "non-scalar value @5"},
      {"(bvalfit v v 0 1 0.5 f f f 1)", "must be function @9"},
      {"(multigrid (zeros 5 5) g)", "non-scalar value @2"},
      {"(multigrid g 1i)", "must be real @2"},
      {"(relax g g g 1 g g g 1)", "must be array @4"},
      {"(relax g g g g g g g 1i)", "must be real @8"},
      {"(relax g g g g g g g g)", "non-scalar value @8"},
      {"(relax (zeros 3 2) g g g g g g 0)", "must be positive @8"},
      {"(relax g (zeros 3 2) g g g g g 1)", "must be square @2"},
      {"(relax g g (zeros 3 2) g g g g 1)", "array size mismatch @3"},
      {"(relax g g g (zeros 2 3) g g g 1)", "must be square @4"},
      {"(relax g g g g g (zeros 2 2) g 1)", "array size mismatch @6"},
      {"(relax g g g g g g (zeros 2 3) 1)", "array size mismatch @7"},
      {"(relax g g g g g g (matrix 3 3 g) 1)", "may not be nested @7"},
  });
}

TEST_F(Arguments, WhatAUserFunctionAnswersIsChecked) {
  define_value("y", column({1, 2}));
  define_value("v", column({1}));
  // The error carries argument number 2 of its own. Whether it survives depends on the solver:
  // Rkadapt passes it on, rkfixed puts 5, the place of its function, and sbval gives 0.
  define_value("failure", aError::mk(gc(), "no", 0, 2));
  define_constant("fails", "failure");
  define_constant("scalar", "1");
  define_constant("pair", "y");
  define_constant("text", "\"y\"");
  define_constant("complex", "1i");
  define_constant("complex_pair", "(matrix 2 1 0 1i)");
  define_constant("complex_row", "(matrix 1 2 0 1i)");
  define_constant("nested", "(matrix 2 1 0 y)");
  define_constant("nested_row", "(matrix 1 2 0 y)");
  // Answers properly at the starting value 1 and fails once the solver has moved y, so the error
  // comes from a later call. Bulstoer tells the two apart: @5 when the first call fails, @2 here.
  define_raw("fails_later",
             [&](sAnyval*, sAnyval* y) { return at(y, 0) == 1 ? y : call("failure"); });
  // A wrong size is tried in both directions: one number for two equations, and two for one. In
  // the sbval cases a score that is constantly 1 has no root, which is reported differently from a
  // score that cannot be computed.
  expect({
      {"(rkfixed 1 0 1 1 fails)", "no @5"},
      {"(rkfixed 1 0 1 1 fails_later)", "no @5"},
      {"(Bulstoer 1 0 1 1 fails 1)", "no @5"},
      {"(Bulstoer 1 0 1 1 fails_later 1)", "no @2"},
      {"(Stiffr 1 0 1 1 fails_later decay_jacobian 1)", "no @5"},
      {"(Rkadapt 1 0 1 1 fails 1)", "no @2"},
      {"(rkfixed 1 0 1 1 complex)", "must be real @5"},
      {"(Rkadapt 1 0 1 1 complex 1)", "must be real @0"},
      {"(Rkadapt y 0 1 1 scalar 1)", "array size mismatch @0"},
      {"(Rkadapt 1 0 1 1 pair 1)", "array size mismatch @0"},
      {"(Rkadapt y 0 1 1 nested 1)", "may not be nested @0"},
      {"(Rkadapt y 0 1 1 text 1)", "argument function error @0"},
      {"(Stiffr 1 0 1 1 decay scalar 1)", "array size missmatch @5"},
      {"(Stiffr 1 0 1 1 decay decay 1)", "array size mismatch @0"},
      {"(Stiffr 1 0 1 1 decay text 1)", "argument function error @6"},
      {"(Stiffb 1 0 1 1 decay complex_row 1)", "must be real @0"},
      {"(Stiffb 1 0 1 1 decay nested_row 1)", "may not be nested @0"},
      {"(sbval v 0 1 decay fails decay)", "no @0"},
      {"(sbval v 0 1 decay text decay)", "nvar finder failed @0"},
      {"(sbval y 0 1 pair pair scalar)", "array size mismatch @0"},
      {"(sbval v 0 1 decay scalar complex)", "must be real @0"},
      {"(sbval v 0 1 decay scalar scalar)", "root finder failed @0"},
      {"(sbval v 0 1 decay scalar fails)",
       "Fail to calculate the discripancy vector of the ending boundary condition @0"},
      {"(bvalfit v v 0 1 0.5 pair text pair pair)", "Fail to calculate initial conditions @0"},
      {"(bvalfit v v 0 1 0.5 pair pair complex_pair pair)", "must be real @8"},
  });
}

}  // namespace
}  // namespace rekon::test
