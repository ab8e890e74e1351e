// That the optimiser does its work, and that it changes nothing that can be seen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/compiler/harness.h"

namespace rekon::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// clang-format off

TEST(Optimizer, FoldsConstantsAndInlinesFunctions) {
  EXPECT_THAT(listing("(-plus (-mult 2 m) (-sqrt (-mult (-mult 4 m) m)))").all, ElementsAre("return"));
  EXPECT_THAT(listing("(-sequence ((-localassign f (-lambda (x) (if (-LTHAN x 0) 0 (-mult x x)))) (f (f 2))))").all,
              ElementsAre("return"));
}

TEST(Optimizer, LeavesNoUnitInstructionWhereUnitsAreKnown) {
  EXPECT_THAT(listing("(-sequence ((-localassign x 0)"
                      " (-for k (-range 1 9) (-localassign x (-plus x (-div (-mult (rnd k) m) s)))) (-div x (-div m s))))").all,
              Each(Not(testing::AnyOf(HasSubstr("Dim"), HasSubstr("Unit")))));
  // One check on the argument settles all the rest.
  EXPECT_THAT(listing("(if (-LTHAN five 2) (-plus five 1) (-sub (-mult five five) 1))").all,
              AllOf(Contains("Dimless1").Times(1), Each(Not(HasSubstr("Dims")))));
}

TEST(Optimizer, TakesNoUnitFromACallWhoseResultIsDimensionless) {
  const char* fibonacci = "(-lambda (n) (if (-LTHAN n 2) n (-plus (f (-sub n 1)) (f (-sub n 2)))))";
  EXPECT_THAT(listing(std::string("(-let ((f ") + fibonacci + ")) (-plus (f five) 1))").all,
              AllOf(Contains("apply"), Each(Not(testing::AnyOf(HasSubstr("Dim"), HasSubstr("Unit"), HasSubstr("ValueOf"))))));
  // A result that may have a unit is taken apart.
  EXPECT_THAT(listing("(-let ((f (-lambda (n) (if (-LTHAN n 2) len (f (-sub n 1)))))) (-plus (f five) 1))").all,
              Contains("-ExtractUnit"));
}

TEST(Optimizer, ReturnsWhereAJumpWouldLeadToAReturn) {
  EXPECT_THAT(listing("(if (-LTHAN five 2) five (-plus five 1))").all, AllOf(Contains("return").Times(2), Not(Contains("branch"))));
}

TEST(Optimizer, ComputesARepeatedValueOnce) {
  EXPECT_THAT(listing("(-plus (-mult five len) (-mult five len))").all, Contains("-mult").Times(1));
  EXPECT_THAT(listing("(-plus (rnd five) (rnd five))").all, Contains("rnd").Times(2));
}

TEST(Optimizer, DropsADeadStoreButNotItsEffect) {
  EXPECT_THAT(listing("(-sequence ((-localassign x (-mult (rnd 1) 2)) (if five (-localassign x 1) (-localassign x 2)) x))").all,
              AllOf(Not(Contains("-mult")), Contains("rnd")));
}

TEST(Optimizer, PropagatesAConstantThatAloneReachesAUse) {
  EXPECT_THAT(listing("(-sequence ((-localassign x 2) (-ifblock (((-localassign x (-sqrt (-mult x 8))) . five)) -NA) x))").all,
              Not(Contains("-sqrt")));
}

TEST(Optimizer, MovesInvariantsOutOfLoops) {
  const Listing code = listing(
      "(-sequence ((-localassign t len) (-for j (-range 1 9) (-for k (-range 1 9)"
      " (-localassign t (-plus (-div t 2) (-mult (-sqrt five) (-sub five v)))))) t))");
  EXPECT_THAT(code.all, AllOf(Contains("-sqrt"), Contains("-EqDims")));
  EXPECT_THAT(code.in_loops, AllOf(Contains("-plus"), Not(Contains("-sqrt")), Not(Contains("-mult")), Not(Contains("-EqDims"))));
  EXPECT_THAT(listing("(-for k (-range 1 9) (rnd five))").in_loops, Contains("rnd"));
  // An effect holds back nothing that does not depend on it.
  EXPECT_THAT(listing("(-sequence ((-localassign t 0) (-for k (-range 1 9) (-localassign t (-plus (rnd t) (-sqrt five)))) t))").in_loops,
              AllOf(Contains("rnd"), Not(Contains("-sqrt"))));
}

TEST(Optimizer, MotionChangesNeitherErrorsNorEffects) {
  expect_results({
      {"(-for k (-range 1 3) (-sequence ((-ifblock (((-return -1) . (-EQUALS zero 0))) -NA) (-div 1 zero))))", "-1"},
      {"(-for k (-range 1 3) (-sequence (7 (-ifblock ((-BREAK . five)) -NA) (-div 1 zero))))", "7"},
      {"(-sequence (7 (-while zero (-div 1 zero))))", "7"},
      {"(-for k (-range 1 3) (-onerror k (-div 1 zero)))", "3"},
      {"(-for k (-range 1 3) (-plus (note k) (-div 1 zero)))", "error: singularity | 1"},
      // What fails in the first turn does so after the random number of that turn, which moves the seed.
      {"(-onerror (rnd 1) (-for k (-range 1 3) (-plus (rnd 1) (-div 1 zero))))", "0.15535177855335325"},
      {"(-sequence ((-localassign t 0) (-for k (-range 1 3) (-localassign t (-plus t (-plus (rnd 1) (-sqrt five))))) t))",
       "7.408428145373062"},
      {"(-for k (-range 7 9) (-plus (-SUBSCRIPT v (k)) (-div 1 zero)))", "error: 6.index out of bounds"},
      {"(-for k (-range 1 3) (-plus (-SUBSCRIPT v (k)) (-div 1 zero)))", "error: singularity"},
      {"(-sequence ((-localassign x 0) (-onerror x (-for k (-range 4 5) (-sequence ((-localassign x k) (-div 1 zero)))))))", "4"},
      {"(-sequence ((-localassign x 1) (-for k (-range 1 2) (-sequence ((-localassign y x) (-localassign x five) (note y))))))", "5 | 1 5"},
      // The unit of the sum is the same in every turn, but the first turn finds the bare zero.
      {"(-sequence ((-localassign t 0) (-for k (-range 1 2) (-sequence ((-localassign u t) (-localassign t (-plus t len)) (note u))))))",
       "3 m | 0 3 m"},
      {"(-sequence ((-localassign n 0) (-while 1 (-sequence ((-localassign n (-plus n (-mult five 2)))"
       " (-ifblock (((-return n) . (-GTHAN n 15))) -NA))))))", "20"},
  });
}

TEST(Optimizer, SharingKeepsDifferentThingsApart) {
  expect_results({
      {"(-mkMatrix 1 2 (-mult grid grid) (-vectorize (-mult grid grid)))", "[[7 10; 15 22] [1 4; 9 16]]"},
      {"(-sequence ((-localassign a five) (-localassign b a) (-ifblock (((-localassign a 1) . five)) -NA) (-mkMatrix 1 2 a b)))", "[1 5]"},
      {"(-sequence ((-localassign a (rnd 0)) (-localassign b (-plus five 1)) (-localassign t a) (-localassign a b) (-localassign b t)"
       " (-ifblock (((-localassign t 1) . zero)) -NA) (-mkMatrix 1 3 a b t)))", "[6 0 0]"},
  });
}

TEST(Optimizer, KeepsEffectsAndWhatTheyChangeInOrder) {
  expect_results({
      // Each read of the matrix comes before the store that follows it.
      {"(-sequence ((-localassign M (-mkMatrix 2 1 1 2)) (-localassign t (-SUBSCRIPT M (0)))"
       " (-localassign (-SUBSCRIPT M (0)) (-SUBSCRIPT M (1))) (-localassign (-SUBSCRIPT M (1)) t) M))", "[2; 1]"},
      {"(-sequence ((-localassign M (-mkMatrix 1 3 1 2 3)) (-for k (-range 0 1) (-sequence ((-localassign t (-SUBSCRIPT M (0 k)))"
       " (-localassign (-SUBSCRIPT M (0 k)) (-SUBSCRIPT M (0 (-plus k 1)))) (-localassign (-SUBSCRIPT M (0 (-plus k 1))) t)))) M))", "[2 3 1]"},
      // A store that nothing reads after it still runs in plain code, so it copies an array that a second name holds.
      {"(-sequence ((-localassign M (-mkMatrix 1 2 3 4)) (-localassign (-SUBSCRIPT M (0 0)) 1) (-localassign N M) (-localassign (-SUBSCRIPT M (0 1)) 5) N))",
       "[1 4]"},
      // A dead store whose unit is checked runs for its errors, and those of its value come first.
      {"(-sequence ((-localassign M (-mkMatrix 1 1 10)) (-localassign (-SUBSCRIPT M (0 0)) (-div len zero)) 1))", "error: singularity"},
      // So does the value half of a dead assignment whose unit is checked.
      {"(-sequence ((-localassign y (-plus (-div 1 zero) len)) (-localassign y 0) y))", "error: singularity"},
      // A call may assign what its function has captured: nothing read before it is reused after it.
      {"(-sequence ((-localassign x 1) (-localassign bump (-lambda (d) (-localassign x (-plus x d))))"
       " (-localassign a (-mult x 2)) (bump 1) (-localassign b (-mult x 2)) (bump 1) (-mkMatrix 1 3 a b (-mult x 2))))", "[2 4 6]"},
      {"(-sequence ((-localassign x 1) (-localassign bump (-lambda (d) (-localassign x (-plus x d))))"
       " (-for k (-range 1 3) (-sequence ((note (-mult x 2)) (bump k)))) x))", "7 | 2 4 8"},
      {"(-sequence ((-localassign x 1) (-localassign y x) (-localassign bump (-lambda (d) (-localassign x d)))"
       " (-ifblock (((bump 7) . five)) -NA) (-mkMatrix 1 2 x y)))", "[7 1]"},
      {"(-sequence ((-localassign x 1) (-localassign get (-lambda (d) x)) (-localassign x 2) (-localassign a (get 0))"
       " (-ifblock (((-localassign x 3) . five)) -NA) (-mkMatrix 1 2 a (get 0))))", "[2 3]"},
      // A copy is not read from its source once the source has moved on, in this turn or the last.
      {"(-sequence ((-localassign a 1) (-for k (-range 1 3) (-sequence ((-localassign b a) (-localassign a (-plus k 10)) (note b)))) b))",
       "12 | 1 11 12"},
      {"(-sequence ((-localassign x (-plus five 1)) (-ifblock (((-localassign y (-mult x 2)) . (-GTHAN x 3))) (-localassign y 0))"
       " (-mkMatrix 1 2 x y)))", "[6 12]"},
      // A handler sees every assignment made before the error, and none after it.
      {"(-sequence ((-localassign x 0) (-onerror x (-sequence ((-localassign x 1) (-localassign x (-plus x 1)) (-div 1 zero) (-localassign x 5))))))",
       "2"},
      {"(-sequence ((-localassign x 0) (-localassign r (-onerror (-plus x 100) (-sequence ((-localassign x 1) (-localassign y (-SUBSCRIPT v (x)))"
       " (-localassign x 2) (-localassign y (-SUBSCRIPT v (9))) (-localassign x 3) y)))) r))", "102"},
      // A unit found by a check in a guarded region is not known where its handler has run.
      {"(-sequence ((-localassign y (-onerror (-plus five 2) (-sequence ((-localassign z (-plus five len)) (-plus five m)))))"
       " (-mkMatrix 1 2 y (-plus five 1))))", "[7 6]"},
  });
}

TEST(Optimizer, MotionKeepsTheFirstTurnAsItWas) {
  // What moves out is computed in the order in which it was needed.
  const char* dependent = "(-sequence ((-localassign s 0) (-for k (-range 1 3) (-localassign s (-plus s (-plus (-mult (-sqrt five) 2) (-sqrt five))))) s))";
  EXPECT_THAT(listing(dependent).in_loops, AllOf(Not(Contains("-sqrt")), Not(Contains("-mult"))));
  expect_results({
      {dependent, "20.12461179749811"},
      // The loop is the first thing that the function does.
      {"(-sequence ((-localassign f (-lambda (n) (-sequence ((-while (-LTHAN n 10) (-localassign n (-plus n (-sqrt five)))) n)))) (f 1)))",
       "12.180339887498949"},
      // The unit of x is checked in every turn; the first turn still reads the unit that x came with.
      {"(-sequence ((-localassign x len) (-for k (-range 1 2) (-sequence ((note x) (-localassign x (-plus x len))))) x))", "9 m | 3 m 6 m"},
      {"(-sequence ((-localassign x five) (-for k (-range 1 2) (-sequence ((note x) (-localassign x (-plus x len))))) x))",
       "error: incompatible units | 5"},
      {"(-sequence ((-localassign x len) (-for k (-range 1 2) (-sequence ((note x) (-localassign x (-plus x 1))))) x))",
       "error: incompatible units | 3 m"},
      // What raises an error leaves the loop as surely as a return does.
      {"(-sequence ((-localassign z five) (-for k (-range 1 3) (-sequence ((-ifblock (((error \"first\") . (-EQUALS z 5))) -NA)"
       " (-localassign w (-div 1 zero)))))))", "error: first"},
      {"(-sequence ((-localassign x 0) (-for j (-range 1 2) (-onerror (note x) (-for k (-range 1 3) (-sequence ((-localassign x (-plus j k))"
       " (-localassign y (-div 1 zero)))))))))", "3 | 2 3"},
  });
}

// clang-format on

}  // namespace
}  // namespace rekon::test
