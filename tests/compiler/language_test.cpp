// What programs mean.
#include <gtest/gtest.h>

#include "compiler/tree/driver.h"
#include "tests/compiler/harness.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// clang-format off

TEST(Language, ArithmeticIsTheSameFoldedOrNot) {
  // The first two cases are one sum, 0.25 + 2, but five has no value until run time, so the second
  // cannot be folded. Nested comparisons read as a chain: 0 <= 0 < 1 holds, where comparing the
  // inner result would give 1 < 1 and so 0. The missing note after -AND shows that a zero on the
  // left keeps the right side from being evaluated, while -OR does go on to note 5. On arrays -AND
  // works cell by cell: [1; 2; 3] with [-1; 0; 1] gives [1; 0; 1].
  expect_results({
      {"(-sub (-div 1 4) (-NEG 2))", "2.25"},
      {"(-sub (-div five 20) (-NEG 2))", "2.25"},
      {"(-sqrt (-sub 1 five))", "0+2i"},
      {"(-mult grid (-mkMatrix 2 1 1 five))", "[11; 23]"},
      {"(-div 1 0)", "error: singularity"},
      {"(if zero (-div 1 0) 7)", "7"},
      {"(-plus 1 2 3)", "error: too many arguments"},
      {"(-LTHAN (-LTEQ 0 zero) 1)", "1"},
      {"(-LTEQ 0 (-LTHAN zero 0))", "0"},
      {"(-AND zero (note 1))", "0"},
      {"(-OR zero (note five))", "1 | 5"},
      {"(-vectorize (-AND v (-sub v 2)))", "[1; 0; 1]"},
  });
}

// A zero written in the source fits any unit, so 0 + 3 m is 3 m, but the variable zero arrives as
// a dimensionless number and clashes. A clash is an error even if nothing uses the sum, so an
// optimiser may not simply drop an unused addition.
TEST(Language, Units) {
  // The second operand of a three-part range is its second element, so 3 m, 4 m, 5 m ends at 5 m.
  // In the conditional sum the first turn adds a plain 0 and the next two 3 m each, which makes 6
  // m. Storing 3 m in cell 1 of a new array fills cell 0 with a zero that takes the unit, whereas
  // the cells of v are already dimensionless and clash. In the loop over x the first turn notes 1
  // + 1, then x becomes 3 m, and only the second turn fails.
  expect_results({
      {"(-plus 0 len)", "3 m"},
      {"(-plus len 1)", "error: incompatible units"},
      {"(-plus zero len)", "error: incompatible units"},
      {"(-sequence ((-plus len s) 1))", "error: incompatible units"},
      {"(-sqrt (-mult len len))", "3 m"},
      {"(-better_POWER len (-sub five 3))", "9 m^2"},
      {"(-better_POWER 2 len)", "error: must be dimensionless"},
      {"(-SUBSCRIPT v (len))", "error: must be dimensionless"},
      {"(-for k (-range len (-mult 4 m) (-mult 5 m)) k)", "5 m"},
      {"(-sum_op (-range (-EQUALS k 1) 3) (if (-AND five (-GTHAN k 1)) len 0))", "6 m"},
      {"(-prod_op (-range (-EQUALS k 1) 3) len)", "27 m^3"},
      {"(-mult (-SUBSCRIPT mixed (0)) (-SUBSCRIPT mixed (1)))", "2 m s"},
      {"(-plus (-SUBSCRIPT mixed (1)) 1)", "error: incompatible units"},
      {"(-for cell mixed (note (-mult cell kg)))", "2 kg s | 1 kg m 2 kg s"},
      {"(-sequence ((-localassign (-SUBSCRIPT a (1)) len) a))", "[0; 3] m"},
      {"(-sequence ((-localassign a v) (-localassign (-SUBSCRIPT a (1)) len) a))", "error: incompatible units"},
      // A function in a matrix, and a built-in function as a value, still take care of units.
      {"((-SUBSCRIPT (-mkMatrix 1 1 (-lambda (x) (-mult x len))) (0)) s)", "3 m s"},
      {"(-let ((root -sqrt)) (call (-lambda (x) (root (-mult len len)))))", "3 m"},
      // A check on a variable says nothing about its next value.
      {"(-sequence ((-localassign n five) (-better_POWER 2 n) (-localassign n len) (-better_POWER 2 n)))",
       "error: must be dimensionless"},
      {"(-sequence ((-localassign x 1) (-for k (-range 1 2) (-sequence ((note (-plus x 1)) (-localassign x len))))))",
       "error: incompatible units | 2"},
      {"(-sequence ((-ifblock (((-plus len 1) . zero)) -NA) (-mult len 2)))", "6 m"},
      {"(-sequence ((-onerror 0 (-plus len 1)) (-mult len 2)))", "6 m"},
      {"(-sequence ((-localassign t 0) (-better_POWER 2 t) (-plus t len)))", "3 m"},
      // The unit version of a lambda, made while the optimiser runs, has parameters of its own.
      {"((-LambdaUnitOf (-lambda (x) x)) len)", "<unit m>"},
      {"((-LambdaUnitOf (-lambda (x) (-mult x x))) len)", "<unit m^2>"},
      {"((-LambdaUnitOf (-lambda (x y) (-mult (-mult x y) s))) len kg)", "<unit kg m s>"},
  });
}

TEST(Language, Names) {
  // Operands are read from left to right, so x gives 1 before the inner sequence sets it to 10,
  // and the sum is 11. A variable whose only assignment is skipped reads as 0. For d the calls run
  // b(1), a(1), a(0) + 1, c(1) + 1, which is 6 + 1 = 7. In the even and odd pair, the body of even
  // names odd, which is bound after it and has no outer meaning, hence the error.
  expect_results({
      {"(-sequence ((-localassign five (-plus five 1)) five))", "6"},
      {"(-sequence ((-let ((a 1)) (-localassign b (-plus a five))) b))", "6"},
      // A right side sees its own name and those before it; a later name keeps its outer meaning.
      {"(-let ((a (-plus five 1)) (five 2)) a)", "6"},
      {"(-let ((f (-lambda () five)) (a (f)) (five 2)) a)", "5"},
      {"(-let ((even (-lambda (n) (if n (odd (-sub n 1)) 1))) (odd (-lambda (n) (if n (even (-sub n 1)) 0)))) (odd five))", "error: undefined variable"},
      // a calls itself, and each of the others what comes before it.
      {"(-let ((c (-lambda (n) (-plus n five))) (a (-lambda (n) (if n (-plus (a 0) 1) (c 1)))) (b (-lambda (n) (a n))) (d (b 1))) d)", "7"},
      {"(-sequence ((-localassign x 1) (-plus x (-sequence ((-localassign x 10) x)))))", "11"},
      {"(-sequence ((-ifblock (((-localassign x 1) . zero)) -NA) x))", "0"},
      {"(-localassign (-plus five 1) 2)", "error: cannot be defined"},
  });
}

// A sequence or loop yields the last value that one of its steps gave. Steps without a value, such
// as a loop that never turns or a block with no true condition, leave the earlier value standing.
TEST(Language, WhatLoopsAndConditionsYield) {
  // With -BREAK at k = 4 the 8 computed just before remains the result, and with -CONTINUE at k =
  // 3 the trailing 0 is not reached. A block runs every branch whose condition holds, so both
  // notes are taken and the 4 is left out. A range from 3 to 1 counts down, which leaves k at 1.
  // Assigning k in the body, or reusing it for an inner loop, does not disturb the outer count:
  // the notes 1 8 2 8 show the second turn starting at 2.
  expect_results({
      {"(-for k (-range 1 9) (-sequence ((-mult k 2) (-ifblock ((-BREAK . (-EQUALS k 4))) -NA))))", "8"},
      {"(-for k (-range 1 3) (-sequence (k (-ifblock ((-CONTINUE . (-EQUALS k 3))) -NA) 0)))", "3"},
      {"(-sequence (7 (-while zero 1)))", "7"},
      {"(-sequence (7 (-ifblock ((1 . zero) (2 . zero)) -NA)))", "7"},
      {"(-sequence (7 -BREAK 8))", "7"},
      {"(-ifblock (((note 1) . five) ((note 2) . five) (3 . zero)) 4)", "2 | 1 2"},
      {"(-sequence ((-for k (-range 1 3) (-ifblock ((len . zero)) -NA)) 1))", "1"},
      {"(-onerror 0 (-sequence ((-for k (-range 1 3) (-ifblock ((len . zero)) -NA)) 1)))", "1"},
      {"(-sequence ((-for k (-range 3 1) 0) k))", "1"},
      {"(-for k (-range 1 2) (-sequence ((-localassign k (-mult k 10)) (note k))))", "20 | 10 20"},
      {"(-for k (-range 1 2) (-sequence ((note k) (-for k (-range 7 8) k) (note k))))", "8 | 1 8 2 8"},
      {"(-sequence ((-localassign n 0) (-while (if (-LTHAN n 3) five 0) (-localassign n (-plus n 1)))))", "3"},
      {"(-for k (-range 1 9) (-let ((j k)) (-sequence (j (-vectorize (-ifblock ((-BREAK . (-EQUALS j 2))) -NA))))))", "2"},
      {"(-sequence ((-localassign n 0) (-while (-sequence ((-while zero 1) (-LTHAN n 3))) (note (-localassign n (-plus n 1))))))", "3 | 1 2 3"},
      {"-CONTINUE", "error: continue in illegal context"},
      {"(-for k \"text\" k)", "error: 5.must be range"},
      {"(-sum_op (-range (-EQUALS k 1) zero) k)", "error: empty iterator"},
      {"(if v 1 2)", "error: 1.must be scalar"},
  });
}

// The first operand of -onerror is the handler and the second the guarded body. A handler must
// stop applying however its body is left: by finishing, -BREAK, -CONTINUE or -return. The cases
// that end in singularity divide by zero after such an exit, and would give the handler's value if
// it were still in force.
TEST(Language, Traps) {
  // An error inside a handler goes to the next handler out, so the error called inner ends as 1.
  // When x / zero fails, its assignment is not made and x is still 5. In the countdown from 2 to
  // 0, x becomes 2 and then 1 before 1 / 0 fails, so the handler reads 1.
  expect_results({
      {"(-onerror 7 (-div 1 zero))", "7"},
      {"(-onerror 7 (-sequence ((-div 1 zero) 1)))", "7"},
      {"(-onerror 1 (-onerror (error \"inner\") (-div 1 zero)))", "1"},
      {"(-sequence ((-onerror 7 1) (-div 1 zero)))", "error: singularity"},
      {"(-sequence ((-for k (-range 1 2) (-onerror (-return 0) -BREAK)) (-div 1 zero)))", "error: singularity"},
      {"(-sequence ((-for k (-range 1 2) (-onerror (-return 0) (-onerror 0 -CONTINUE))) (-div 1 zero)))", "error: singularity"},
      {"(-let ((f (-lambda () (-onerror 1 (-return 2))))) (-div (note (f)) zero))", "error: singularity | 2"},
      {"(-sequence ((-while five (-onerror 3 (-ifblock ((-BREAK . five)) -NA))) (note 7)))", "7 | 7"},
      {"(-onerror 1 (-return (-div 1 zero)))", "1"},
      // The handler sees the assignments made up to the error, and no later one.
      {"(-sequence ((-localassign x 0) (-onerror x (-sequence ((-localassign x 1) (-div 1 zero) (-localassign x 2))))))", "1"},
      {"(-sequence ((-localassign x five) (-onerror x (-localassign x (-div x zero)))))", "5"},
      {"(-sequence ((-localassign x 0) (-onerror x (-for k (-range 2 0) (-sequence ((-div 1 k) (-localassign x k)))))))", "1"},
  });
}

// f counts its calls in c, and n is the count of one integral.
TEST(Language, CallsThatMayHaveEffectsAreAllMade) {
  // The integral from 0 to 0 is 0, so adding a leaves n equal to the calls counted so far, while
  // it gives the first integral a use that the later ones lack.
  const std::string counter =
      "(-localassign c 0) (-localassign f (-lambda (x) (-sequence ((-localassign c (-plus c 1)) x))))"
      " (-localassign a (SmartInteg f 0 0)) (-localassign n (-plus c a)) ";
  // If an unused or repeated integral were dropped or merged, c would stay at n instead of 2n; if
  // the one in the loop were made once, c would be 2n instead of 4n. An error call whose value is
  // discarded or overwritten must still raise.
  expect_results({
      {"(-sequence ((error \"boom\") 1))", "error: boom"},
      {"(-sequence ((-localassign x (error \"boom\")) (-localassign x 1) x))", "error: boom"},
      {"(-sequence ((-onerror 0 (note 1)) 2))", "2 | 1"},
      {"(-onerror 5 (-sequence ((-SUBSCRIPT v (9)) 1)))", "5"},
      {"(-sequence (" + counter + "(SmartInteg f 0 0) (-EQUALS c (-mult 2 n))))", "1"},
      {"(-sequence (" + counter + "(-localassign b (SmartInteg f 0 0)) (-EQUALS c (-mult 2 n))))", "1"},
      {"(-sequence (" + counter + "(-for k (-range 1 3) (SmartInteg f 0 0)) (-EQUALS c (-mult 4 n))))", "1"},
  });
}

// Inlining has to keep what a real call does: a -return leaves only the function, parameters are
// variables of its own, and arguments are checked.
TEST(Language, InlinedFunctionsBehaveAsCalled) {
  // In the second case the block returns 1 because n is 5, and the outer sum goes on to 10 + 1 =
  // 11. Setting k to 0 leaves the caller's n at 5. A literal 0 passed as p becomes dimensionless,
  // so p + 2 m fails although 0 + 2 m would not. For the same reason p <= s raises, the handler
  // runs, and b keeps 2.5. A function that gives no value fails at the call, which the handler
  // turns into 7. In the last case the two equal rnd calls must both be made, since they draw
  // different numbers.
  expect_results({
      {"(-let ((f (-lambda (n) (if n 1 2)))) (-plus (f five) (f zero)))", "3"},
      {"(-plus 10 ((-lambda (n) (-sequence ((-ifblock (((-return len) . zero) ((-return 1) . n)) -NA) 2))) five))", "11"},
      {"(-sequence ((-localassign n five) ((-lambda (k) (-localassign k 0)) n) n))", "5"},
      {"(-let ((f (-lambda (x) (-mult x x)))) (-vectorize (f v)))", "[1; 4; 9]"},
      {"(-vectorize ((-lambda (x) (-mult x x)) v))", "[1; 4; 9]"},
      // An inlined call is checked as it is compiled, a call that is made as it runs.
      {"(-let ((f (-lambda (x) x))) (-onerror 7 (f 1 2)))", "error: too many arguments"},
      {"(-let ((f (-lambda (x y) x))) (if zero (f 1) 3))", "error: too few arguments"},
      {"(-let ((f (-lambda (x) x))) (-onerror 7 (-vectorize (f 1 2))))", "7"},
      // A call hands over values, whose unit is never the unit of zero, and so does its copy.
      {"(-sequence ((-localassign f (-lambda (p) (-plus p (-mult 2 m)))) (f 0)))", "error: incompatible units"},
      {"(-sequence ((-localassign b 2.5) (-localassign f (-lambda (p) (-onerror 1 (if (-LTEQ p s) (-localassign b 1) 0)))) (f 0) b))", "2.5"},
      {"(-let ((f (-lambda (p) (-plus p s)))) (-sequence ((-localassign x 0) (-for k (-range 1 2) (-localassign x (f x))) x)))", "error: incompatible units"},
      {"(-let ((f (-lambda (p) 0))) (-plus (f 1) m))", "error: incompatible units"},
      {"(-sequence ((-localassign f (-lambda (p) (-sequence ((-ifblock (((-return 0) . p)) -NA) 1)))) (-plus (f 1) m)))", "error: incompatible units"},
      {"(-sequence ((-localassign f (-lambda (x) (-ifblock ((1 . x)) -NA))) (-onerror 7 (f zero))))", "7"},
      {"((-lambda (x) x))", "error: too few arguments"},
      {"(-let ((f (-lambda (a -REST r) (-for x r (note (-plus a x)))))) (f 10 1 2))", "12 | 11 12"},
      {"((-lambda (x) (x x)) (-lambda (x) (x x)))", "error: stack overflow"},
      {"(-sequence ((-localassign f (-lambda (x) 1)) (-ifblock (((-localassign f (-lambda (x) 2)) . five)) -NA) (f 0)))", "2"},
      {"(-sequence ((note 1) (-localassign x (note 2)) (note 3) (note x) (-EQUALS (rnd 1) (rnd 1))))", "0 | 1 2 3 2"},
  });
}

// A recursive call is never inlined, so what is known of its result comes from the function alone.
TEST(Language, RecursiveCallsHandBackTheirUnits) {
  // The second case is 3 m from the innermost call plus 3 m twice, 9 m. In the fourth, n goes 3,
  // 2, 1 and returns 3 m, so the branch that gives a plain 1 is not taken, and 1 m more makes 4 m.
  // The fifth multiplies m/s by s twice, giving m s. Passing 3 m fails at the comparison with 1,
  // whereas m/m is the number 1 and works: f(0) + 1 = 1. An -NA result comes back through the
  // calls without an error, and fails only when 1 is added.
  expect_results({
      {"(-let ((f (-lambda (n) (if (-LTHAN n 2) n (-plus (f (-sub n 1)) (f (-sub n 2))))))) (f 10))", "55"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) len (-plus (f (-sub n 1)) len))))) (f 2))", "9 m"},
      {"(-let ((f (-lambda (n) (if n (f (-sub n 1)) m)))) (-mult (f 1) 2))", "2 m"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) 1 (if (-EQUALS n 1) len (f (-sub n 1))))))) (-plus (f 3) m))", "4 m"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) (-div m s) (-mult (f (-sub n 1)) s))))) (f 2))", "1 m s"},
      // The bare zero of the last call arrives dimensionless.
      {"(-let ((f (-lambda (n) (if n (f (-sub n 1)) 0)))) (-plus (f 2) m))", "error: incompatible units"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) 0 (-plus (f (-sub n 1)) zero))))) (-plus (f 3) len))", "error: incompatible units"},
      {"(-let ((f (-lambda (n) (if n (f (-sub n 1)) 0)))) (-plus (f 2) 1))", "1"},
      // The argument is checked where it arrives, whatever the result.
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) n (f (-sub n 1)))))) (f len))", "error: incompatible units"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) n (-plus (f (-sub n 1)) 1))))) (f (-div m m)))", "1"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) (-div 1 zero) (-plus (f (-sub n 1)) 1))))) (f 3))", "error: singularity"},
      {"(-let ((f (-lambda (n) (if n (f (-sub n 1)) -NA)))) (-onerror 7 (-plus (f 2) 1)))", "7"},
      {"(-let ((f (-lambda (n) (if n (f (-sub n 1)) -NA)))) (-plus (f 2) 1))", "error: invalid value"},
      {"(-let ((f (-lambda (n) (if (-LTHAN n 1) n (f (-sub n 1)))))) (-vectorize (f v)))", "[0; 0; 0]"},
      {"(-let ((f (-lambda (n) (-let ((g (-lambda (k) (f k)))) (if n (g (-sub n 1)) 0))))) (-plus (f 2) len))",
       "error: incompatible units"},
      {"(-let ((f (-lambda (n) (-let ((g (-lambda (k) (f k)))) (if n (-plus (g (-sub n 1)) 1) len))))) (f 2))", "error: incompatible units"},
  });
}

TEST(Language, ClosuresShareTheirOwnersVariables) {
  // A closure reads and writes the owner's variable itself, so f sees the 2 assigned after it was
  // made. In the sum, n is read as 1, the call makes it 2 and returns 2, and n is read again as 2:
  // 1 + 2 + 2 = 5. In the loop, n * 2 looks constant, but the call changes n, so it must be
  // computed in each turn: 0, 2, 4. Where the closure fails, its assignment of 4 has already been
  // made and the handler sees it.
  expect_results({
      {"(-sequence ((-localassign n 0) (call (-lambda (k) (-localassign n len))) n))", "3 m"},
      {"(-sequence ((-localassign n 1) (-localassign f (-lambda (k) n)) (-localassign n 2) (call f)))", "2"},
      {"(-sequence ((-localassign n 1) (-localassign f (-lambda (k) (-localassign n (-plus n 1)))) (-plus n (-plus (call f) n))))", "5"},
      {"(-sequence ((-localassign n 0) (-localassign f (-lambda (k) (-localassign n (-plus n 1))))"
       " (-for k (-range 1 3) (-sequence ((note (-mult n 2)) (call f))))))", "3 | 0 2 4"},
      {"(-sequence ((-localassign n 0) (-onerror n (call (-lambda (k) (-sequence ((-localassign n 4) (-div 1 k))))))))", "4"},
      // Each call has variables of its own, even where it is inlined in a loop.
      {"(-let ((make (-lambda (x) (-lambda (k) x)))) (-sequence ((-for k (-range 0 1) (-localassign (-SUBSCRIPT fs (k)) (make k)))"
       " (call (-SUBSCRIPT fs (0))))))", "0"},
      {"(-sequence ((-for k (-range 0 1) (-localassign (-SUBSCRIPT fs (k)) ((-lambda (x) (-lambda (k) x)) k)))"
       " (call (-SUBSCRIPT fs (0)))))", "0"},
  });
}

TEST(Language, EachTurnOfALoopBindsItsLetsAnew) {
  const auto closures = [](std::string rest) {
    // Each turn stores a closure that adds 1 to the x of that turn. The closures are called only
    // after the function that made them has returned, and in a handler, since the division always
    // fails. If the turns shared one x, the notes would count on from a single value.
    return "(-sequence ((-localassign fs 0) (note (call (-lambda (unused) (-for k (-range 0 2) (-let ((x (-plus k 10))) (-sequence ("
           "(-localassign (-SUBSCRIPT fs (k)) (-lambda (by) (-localassign x (-plus x 1)))) " + rest + ")))))))"
           " (-onerror (-for f fs (note (call f))) (-div 1 zero))))";
  };
  // In the first case x is 10, 11 and 12; the loop yields 12, and the calls then give 11, 12 and
  // 13. With -BREAK at k = 1 only two closures exist, hence 11 and 12 after the 11 that the loop
  // yields. With -CONTINUE only the turn for k = 0 notes its k, and the loop ends on 3 m. The last
  // case makes its closures in the condition of a loop, which is evaluated for 0 and for 1.
  expect_results({
      {closures("x"), "13 | 12 11 12 13"},
      {closures("x (-onerror 0 (-ifblock ((-BREAK . k)) -NA))"), "12 | 11 11 12"},
      {"(-sequence ((-for k (-range 0 1) (-let ((x k)) (-ifblock (((call (-lambda (z) x)) . zero)) -NA))) 7))", "7"},
      {closures("len (-ifblock ((-CONTINUE . k)) -NA) (note k)"), "13 | 0 3 m 11 12 13"},
      {closures("(-let ((y x)) (-onerror 0 (if k (-return (call (-lambda (z) y))) 0)))"), "12 | 11 11 12"},
      {"(-sequence ((-localassign n -1) (-localassign fs 0) (-while ((-lambda (x) (-sequence ((-localassign (-SUBSCRIPT fs (x)) (-lambda (k) x))"
       " (-LTHAN x 1)))) (-localassign n (-plus n 1))) 0) (-for f fs (note (call f)))))", "1 | 0 1"},
  });
}

TEST(Language, ArraysAreValues) {
  // After a = v, storing in a must leave v alone: [9; 2; 3] + [1; 2; 3] is [10; 4; 6]. A matrix
  // written in a loop body starts afresh each turn, so the notes are [2] and [3], not a running
  // total. Where b takes a before each store it stays one turn behind, [1] against [2]. A loop
  // over a goes through the cells as they were at its start: cell 1 is set to 5 in the first turn,
  // yet the second still reads 1 and notes 6. An indexed assignment yields the value stored, not
  // the array.
  expect_results({
      {"(-sequence ((-localassign a v) (-localassign (-SUBSCRIPT a (0)) 9) (-plus a v)))", "[10; 4; 6]"},
      {"(-let ((f (-lambda (a) (-sequence ((-localassign (-SUBSCRIPT a (0)) 9) a))))) (-plus (f v) v))", "[10; 4; 6]"},
      {"(-for k (-range 1 2) (-sequence ((-localassign a (-mkMatrix 1 1 1))"
       " (-localassign (-SUBSCRIPT a (0)) (-plus (-SUBSCRIPT a (0)) k)) (note a))))", "[3] | [2] [3]"},
      {"(-sequence ((-localassign a 0) (-for k (-range 0 2) (-sequence ((-localassign b a) (-localassign (-SUBSCRIPT a (0)) k))))"
       " (-mkMatrix 1 2 a b)))", "[[2] [1]]"},
      {"(-sequence ((-localassign (-SUBSCRIPT a (0)) 1) (-localassign (-SUBSCRIPT a (1)) a) (-localassign (-SUBSCRIPT a (0)) 2) a))",
       "[2; [1]]"},
      {"(-sequence ((-localassign (-SUBSCRIPT a (1)) 1) (-for x a (-localassign (-SUBSCRIPT a (1)) (note (-plus x 5))))))", "6 | 5 6"},
      {"(-sequence ((-localassign (-SUBSCRIPT a (0)) 1) (-localassign b (call (-lambda (k) a)))"
       " (-localassign (-SUBSCRIPT a (0)) 2) (-mkMatrix 1 2 a b)))", "[[2] [1]]"},
      {"(-sequence ((-localassign (-SUBSCRIPT a (0)) 1) (-localassign b (-mult a m))"
       " (-localassign (-SUBSCRIPT a (0)) 2) (note a) b))", "[1] m | [2]"},
      {"(-sequence ((-localassign a (-mkMatrix 2 1 v v)) (-localassign (-SUBSCRIPT (-SUBSCRIPT a (1)) (0)) 9) (note v) a))",
       "[[1; 2; 3]; [9; 2; 3]] | [1; 2; 3]"},
      {"(-sequence ((-localassign a v) (-localassign t (-SUBSCRIPT a (0))) (-localassign (-SUBSCRIPT a (0)) (-SUBSCRIPT a (1)))"
       " (-localassign (-SUBSCRIPT a (1)) t) a))", "[2; 1; 3]"},
      {"(-sequence ((-localassign a grid) (-localassign (-SUBSCRIPT a (.. 0)) (-SUBSCRIPT a (.. 1))) a))", "[2 2; 4 4]"},
      {"(-localassign (-SUBSCRIPT a (2)) five)", "5"},
  });
}

// Each loop gives the number of turns in which the cells have moved.
TEST(Language, ALoopStoresInPlace) {
  // Copying an array on every store would keep the results right but make filling it quadratic, so
  // the test compares cell addresses instead of values.
  const auto moves = [](std::string store) {
    // Cell 0 is stored before the first address is taken, so a copy made to part a from v does not
    // count as a move. The address is taken again after each turn, so moves counts turns, from 0
    // to 2.
    return evaluate(
        "(-sequence ((-localassign a v) (-localassign (-SUBSCRIPT a (0)) 0) (-localassign moves 0) (-localassign at (address a))"
        " (-localassign peek (-lambda (k) (-SUBSCRIPT a (k))))"
        " (-for k (-range 1 2) (-sequence (" + store +
        " (-localassign moves (-plus moves (-NOTEQUALS at (address a)))) (-localassign at (address a))))) moves))");
  };
  // These stores read the array they change, in the value, in the index, under a condition, inside
  // a trap or through a closure. None of those reads outlives the store, so no copy is needed.
  for (const char* store : {
           "(-localassign (-SUBSCRIPT a (k)) (-plus (-SUBSCRIPT a ((-sub k 1))) (rows a)))",
           "(-localassign (-SUBSCRIPT a ((if zero 0 k))) (-SUBSCRIPT a ((if five 0 k))))",
           "(-localassign (-SUBSCRIPT a (k)) 1) (-ifblock (((-localassign (-SUBSCRIPT a (0)) k) . five)) -NA)",
           "(-onerror 0 (-sequence ((-localassign (-SUBSCRIPT a (k)) 1) (-localassign (-SUBSCRIPT a (0)) (-div 1 k)))))",
           "(-localassign (-SUBSCRIPT a (k)) (call peek))",
       }) {
    EXPECT_EQ(moves(store), "0") << store;
  }
  // Here the note receives the array before each store, and the cells move in both turns. The
  // noted arrays follow the count in the text, so only its first character is compared.
  EXPECT_EQ(moves("(note a) (-localassign (-SUBSCRIPT a (k)) 1)").front(), '2');
}

TEST(Language, ALoopMayYieldTheArrayThatItFills) {
  const auto filled = [](std::string loop) {
    // The value of the loop is the array itself, so b should have the cells that a had before it,
    // which the first note confirms with 1. The later store of 7 must then reach a but not b. The
    // body advances k itself, which the -while form needs and the -for form tolerates.
    return "(-sequence ((-localassign a v) (-localassign (-SUBSCRIPT a (0)) 0) (-localassign at (address a)) (-localassign k 0)"
           " (-localassign b (" + loop + " (-sequence ((-localassign (-SUBSCRIPT a (k)) five) (-localassign k (-plus k 1)) a))))"
           " (note (-EQUALS at (address b))) (-localassign (-SUBSCRIPT a (0)) 7) (note a) b))";
  };
  for (const char* loop : {"-for k (-range 0 2)", "-while (-LTHAN k 3)"}) {
    EXPECT_EQ(evaluate(filled(loop)), "[5; 5; 5] | 1 [7; 5; 5]") << loop;
  }
}

TEST(Language, ALentArrayIsReadAsItWasBeforeTheTurn) {
  const auto turns = [](std::string body) {
    // The list that the body returns supplies a for the next turn, and i runs from 0 to 1.
    return "(-range_loop (-mkListOfUV (-mkListOfUV v)) (-mkListOfUV 0) (-mkListOfUV (-range 0 1))"
           " (-lambda (a unused a-rhs- unread i) " + body + ") 0)";
  };
  // The first turn makes a [9; 2; 3]. In the second, old is taken before cell 1 is stored, so it
  // must still show [9; 2; 3] while a becomes [9; 9; 3], whether old is kept in a cell of b or
  // returned directly.
  expect_results({
      {turns("(-let ((old a-rhs-)) (-sequence ((-localassign (-SUBSCRIPT a (i)) 9) (-localassign (-SUBSCRIPT b (0)) old) (-mkListOfUV a b))))"),
       "([9; 9; 3] [[9; 2; 3]])"},
      {turns("(-let ((old a-rhs-)) (-sequence ((-localassign (-SUBSCRIPT a (i)) 9) (-mkListOfUV a old))))"), "([9; 9; 3] [9; 2; 3])"},
  });
}

TEST(Language, IndicesCountFromTheOrigin) {
  // The 1 passed last is the origin, so (1 2) is the first row and second column of grid, 2.
  // Storing 7 at index 2 of a new array fills index 1 with 0. In the last case the parameter
  // ORIGIN replaces the origin inside the lambda: counted from 5, index 6 is the second cell of v,
  // and 1 + 2 = 3.
  expect_results({
      {"(-SUBSCRIPT grid (1 2))", "2"},
      {"(-SUBSCRIPT grid (.. 1))", "[1; 3]"},
      {"(-colref grid 1)", "[1; 3]"},
      {"(-sequence ((-localassign (-colref a 1) v) a))", "[1; 2; 3]"},
      {"(-SUBSCRIPT grid (2 ..))", "[3 4]"},
      {"(call (-lambda (k) (-sequence ((-localassign (-SUBSCRIPT a (2)) 7) a))))", "[0; 7]"},
      {"(-plus (-SUBSCRIPT v (1)) ((-lambda (ORIGIN) (-SUBSCRIPT v (6))) five))", "3"},
  }, 1);
}

// clang-format on

TEST(Errors, PointAtTheApplicationThatFailed) {
  // Each source, and the text at whose start its error points.
  const std::pair<std::string, std::string> cases[] = {
      {"(-plus 1 (-let ((f (-lambda (x) (-div 1 x)))) (f zero)))", "(-div"},
      // The last element of the range passes the largest double.
      {"(-plus 1 ((-lambda (x) (-for k (-range x 8.976935e307 1.797693e308) k)) 7.976935e307))",
       "k (-range"},
  };
  for (const auto& [source, place] : cases) {
    const auto* error = as<sError>(run(compile(source)));
    ASSERT_NE(error, nullptr) << source;
    // find counts characters from 0 and the location tags from 1.
    EXPECT_EQ(error->_error, static_cast<LocationTag>(source.find(place) + 1)) << source;
  }
}

// The flow passes find that f is bound once and inline its calls, even those that cannot run.
TEST(Errors, AWrongArgumentCountOfAnInlinedCallPointsAtTheCall) {
  const std::string source = "(-sequence ((-localassign f (-lambda (x) x)) (if 0 (f 1 2) 3)))";
  SetFlowGraphOptimization(false);
  // The condition is 0, so the faulty call is never made and the program gives 3.
  EXPECT_EQ(show(run(compile(source))), "3");
  SetFlowGraphOptimization(true);
  const auto* error = as<sError>(run(compile(source)));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), "too many arguments");
  // The tag has to be that of the call, not of the lambda whose body replaces it.
  EXPECT_EQ(error->_error, static_cast<LocationTag>(source.find("(f 1 2)") + 1));
}

}  // namespace
}  // namespace rekon::test
