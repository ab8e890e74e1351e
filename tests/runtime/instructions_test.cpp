
/*
 * Runs assembled programs to pin down what the instructions compute, when they fail and at which
 * place. Much of it runs the same text with shortcuts on and off, since both ways must give equal
 * results. The other tests state exact outcomes for branches, indexing, origins, sharing and
 * loops. In the programs $n is a slot of the frame, %n one of the constants passed beside the
 * text, and $n^1 a slot of the enclosing frame.
 */
#include "platform/values/names.h"
#include "tests/runtime/samples.h"

namespace rekon::test {
namespace {

// The instructions over every pair of awkward values, with and without shortcuts.
TEST(Instructions, ShortcutsAgreeWithTheGeneralPath) {
  // A body finds the two values in $1 and $2 and leaves its outcome in $3, which the text wrapped
  // around it returns. Where a branch follows a comparison, the 5 added, subtracted or loaded on
  // the way to @out makes the result tell whether the jump was taken.
  const char* const bodies[] = {
      "($3 -plus $1 $2)",
      "($3 -sub $1 $2)",
      "($3 -mult $1 $2)",
      "($3 -div $1 $2)",
      "($3 -better_POWER $1 $2)",
      "($3 -LTHAN $1 $2)",
      "($3 -LTEQ $1 $2)",
      "($3 -GTHAN $1 $2)",
      "($3 -NOTEQUALS $1 $2)",
      "($3 -EQUALS $1 $2) (_ branch_if @out $3) ($3 -sub $3 5) @out",
      "($3 -GTEQ $1 $2) (_ branch_if_not @out $3) ($3 -plus $3 5) @out",
      "($3 -LTHAN $1 $2) (_ branch_else @out $1) ($3 load 5) @out",
      "($3 aref $1 $2)",
      "($3 aref $1 $2 1)",
      "(_ set_origin $2) ($3 aref $1 1 1)",
      "($3 -mkUnitedValue $1 $2)",
      "($3 -ValueOf $1)",
      "($3 -ExtractUnit $1)",
      "($3 -ExtractUnit $1) ($2 -ValueOf $1) ($3 Dimless1 $3 1) ($3 -mkUnitedValue $3 $2)",
      "($3 -ExtractUnit $1) ($3 -ValueOf $1) (_ Dimless1 $3)",
      "($2 load (fn 1 1 (_ return $1))) ($3 apply $2 $1) ($2 -ExtractUnit $3) ($3 -ValueOf $3)"
      " ($3 -mkUnitedValue $2 $3)",
      "($2 load (fn 1 3 ($2 -ExtractUnit $1) ($3 -ValueOf $1) ($3 -mkUnitedValue $2 $3)"
      " (_ return $3))) ($3 apply $2 $1) ($2 -ExtractUnit $3) ($3 -ValueOf $3)",
      // A call in place splits and checks the real numbers among its arguments itself.
      "($3 load (fn 2 4 ($3 -ExtractUnit $1) ($1 -ValueOf $1) (_ Dimless1 $3 1)"
      " ($4 -ExtractUnit $2) ($2 -ValueOf $2) ($3 -mkUnitedValue $4 $2) ($3 -plus $3 $1)"
      " (_ return $3))) ($3 apply $3 $1 $2)",
      "($3 load (fn 2 4 ($3 -ExtractUnit $2) ($4 -ValueOf $2) (_ Dimless1 $3) ($2 -ExtractUnit $1)"
      " ($1 -ValueOf $1) ($3 -mkUnitedValue $2 $4) (_ return $3))) ($3 apply $3 $1 $2)",
      "($3 load_shared $1)",
      "($3 -NEG $1)",
      "($3 -mkMatrix 2 1 7 8) ($3 -set_aref1 $1 $3 $2) ($3 -set_aref1 9 $3 0)",
      "($3 -mkMatrix 2 2 1 2 3 4) ($3 -set_aref1 $1 $3 $2)",
      "($3 -mkMatrix 2 2 1 2 3 4) (_ set_origin 1) ($3 -set_aref2 9 $3 $1 $2)",
      "($3 Dimless1 $1)",
      "($3 units -EqDims $1 $2)",
      "($3 units -DimsLikeDiv $1 $2)",
      "($3 units -EqDims $1 $2 $1)",
  };
  // The values sit where a quick path for plain reals could go astray: 1 + 1e-12 is nearly equal
  // to 1, 1e308 overflows when added to itself, and 1e-308 is already below the smallest normal
  // double. The others are not plain reals or carry units. The 18 values make 324 ordered pairs
  // for each body.
  const Values values = {number(0),
                         number(1),
                         number(2),
                         number(-3),
                         number(0.5),
                         number(1 + 1e-12),
                         number(1e308),
                         number(1e-308),
                         number(1, 2),
                         read("\"text\""),
                         not_available_sUnIdent,
                         sError_Invalid,
                         sUnitZero,
                         sIndeterminateUnitZero,
                         metre(),
                         in_metres(number(4)),
                         matrix(2, 1, "(5 6)"),
                         matrix(2, 2, "(1 2i \"a\" 4)")};
  // Operands in the frame, among the constants and in an enclosing frame are read in ways of their
  // own.
  std::vector<std::string> all(std::begin(bodies), std::end(bodies));
  for (const std::string operation : {"-plus", "-sub", "-mult", "-div", "-LTHAN", "-GTEQ"}) {
    all.push_back("($3 " + operation + " $1 0.5)");
    all.push_back("($3 " + operation + " 3 $2)");
    // The closure takes no arguments and reads both values from the frame around it; its result
    // then replaces the closure in $3.
    all.push_back("($3 load (closure 0 1 ($1 " + operation +
                  " $1^1 $2^1) (_ return $1))) ($3 apply $3)");
  }
  all.push_back("($3 -LTHAN $1 1) (_ branch_if @out $3) ($3 -sub $3 5) @out");
  all.push_back("($3 -GTEQ 0.5 $2) (_ branch_if_not @out $3) ($3 -plus $3 5) @out");
  all.push_back(
      "($3 load (closure 0 1 ($1 -EQUALS $1^1 $2^1) (_ branch_if @out $1) ($1 -sub $1 5) @out"
      " (_ return $1))) ($3 apply $3)");
  // One machine serves all runs, so anything that a body left behind, such as a shifted origin,
  // would reach the runs after it.
  Machine machine;
  for (const std::string& body : all) {
    const std::string text = "(fn 2 3 " + body + " (_ return $3))";
    sLambda* fast = assemble(text);
    sLambda* slow = assemble(text, {}, Shortcuts::kOff);
    for (sAnyval* a : values) {
      for (sAnyval* b : values) {
        // Each lambda runs through both entry points, since EvalLambda2 and call treat units
        // differently. Results are compared as text because the two runs create separate values,
        // and the places are compared too, so an error must also arise at the same instruction.
        const auto outcomes = [&](sLambda* f) {
          sAnyval* bare;
          machine.evaluator.EvalLambda2(f, a, b, &bare);
          sAnyval* united = machine.call(f, {a, b});
          return std::tuple(show(bare), show(united), places(united));
        };
        ASSERT_EQ(outcomes(fast), outcomes(slow)) << body << ' ' << show(a) << ' ' << show(b);
      }
    }
  }
}

TEST(Instructions, ResultsAndConditions) {
  // The rows hold bare character pointers, so this string has to outlive the call that uses them.
  const std::string invalid = show(sError_Invalid);
  // An unwritten slot reads as 0, and 0/0 gives 0 where 1/0 is an error. Returning -NA is an error
  // although the value can be held in a slot and tested. A branch that is taken with an operand
  // also stores it: branch_if on 2i leaves 2i in $1, whereas branch_else on 0 leaves the earlier 7
  // there.
  expect_results(
      {
          {"(fn 0 1 (_ return $1))", "0"},
          {"(fn 0 1 (_ return -NA))", invalid.c_str()},
          {"(fn 0 1 ($1 quote -NA) ($1 -ValueOf $1) (_ branch_if @x $1) (_ return 1) @x (_ return "
           "2))",
           "1"},
          {"(fn 0 1 ($1 branch_if @x 2i) (_ return 1) @x (_ return $1))", "0+2i"},
          {"(fn 0 1 ($1 load 7) ($1 branch_else @x 0) @x (_ return $1))", "7"},
          {"(fn 0 1 ($1 branch @x 7) (_ return 1) @x (_ return $1))", "7"},
          {"(fn 0 0 (_ branch_if @x %0) (_ return 1) @x (_ return 2))", "2"},
          {"(fn 0 0 (_ branch_if @x %1) @x (_ return 2))", "error: 1.must be scalar"},
          {"(fn 0 0 (_ branch_if_empty @x) @x (_ return 2))", "error: unknown instruction"},
          {"(fn 0 1 ($1 -div 1 0) (_ return $1))", "error: singularity"},
          {"(fn 0 1 ($1 -div 0 0) (_ return $1))", "0"},
          {"(fn 0 1 ($1 -mult 1e200 1e200) (_ return $1))", "error: overflow"},
          {"(fn 0 1 ($1 -mkUnitedValue %2 3) (_ return $1))", "3 m"},
          {"(fn 0 1 (_ Dimless1 %2) (_ return 1))", "error: must be dimensionless"},
          {"(fn 0 1 (_ Dimless1 %2 1) (_ return 1))", "error: incompatible units"},
          {"(fn 0 1 (_ return $2))", "error: undefined variable"},
          {"(fn 0 1 (_ return $1^1))", "error: undefined variable"},
      },
      {aSymbolicExpression::mk(gc(), "1"), aSymbolicExpression::mk(gc(), "true"), metre()});

  Machine machine;
  // Code that runs off its end without a return yields the value of its last instruction, even one
  // with no destination; empty code yields the invalid error itself.
  EXPECT_EQ(show(machine.call(assemble("(fn 0 0 (_ -plus 1 2))"))), "3");
  EXPECT_EQ(machine.call(assemble("(fn 0 0)")), sError_Invalid);
}

TEST(Instructions, AnOpcodeWithoutACaseFailsWhereItStands) {
  for (const int opcode : {12, 21, 46, 99, -1}) {
    for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
      // Assembled anew for each opcode because the next line overwrites the code.
      sLambda* f = assemble("(fn 0 1 ($1 -plus 1 2) ($1 quote 0) (_ return $1))", {}, shortcuts);
      // Instructions are indexed from 0 but places count from 1, so the patched instruction 1 is
      // reported at place 2. The -plus before it still runs normally.
      as<sAnyvalVec>(f->_body)->instruction(1).iparam2 = opcode;
      sAnyval* result = Machine().call(f);
      EXPECT_EQ(show(result), "error: unknown instruction") << opcode;
      EXPECT_EQ(places(result), std::vector{2}) << opcode;
    }
  }
}

TEST(Instructions, ANumberNeverChangesUnderItsHolder) {
  const auto identity = +[](UfxCallContext*, sAnyval* value) { return value; };
  // Each line puts the number 3 from $1 into $2 by another route. Afterwards $1 is increased, and
  // if that addition reused the storage of the number while $2 or the list still referred to it,
  // the result would no longer be 3.
  for (const char* copy : {
           "($2 -ValueOf $1)",
           "($2 branch_if @x $1) @x",
           "($2 apply (fn 1 1 (_ return $1)) $1)",
           "($2 %0 $1)",
           "($2 %1 $1)",
           "($2 -mkList $1) ($1 -plus $1 1) ($2 iterator $2) ($2 FirstOf $2)",
       }) {
    const std::string text = std::string("(fn 0 3 ($1 -plus 1 2) ") + copy +
                             " ($1 -plus $1 1) ($3 %1 $1) (_ return $2))";
    // Constant %0 is the function without flags and %1 the one that borrows. Both return their own
    // argument, so the result is the very number that the caller still holds in $1.
    expect_results({{text.c_str(), "3"}}, {native("keeps", 1, identity),
                                           native("borrows", 1, identity, kFunctionBorrows)});
  }
}

TEST(Instructions, ReadElements) {
  const auto element = [](const char* operands, const char* result) {
    // With the origin at 1, the first element has index 1. The text is kept in a variable because
    // the row only points to it.
    const std::string text =
        std::string("(fn 0 1 (_ set_origin 1) ($1 aref ") + operands + ") (_ return $1))";
    expect_results({{text.c_str(), result}},
                   {matrix(3, 1, "(10 20 30)"), matrix(2, 2, "(1 2i \"a\" 4)")});
  };
  element("%0 1", "10");
  // An index within a tiny distance of a whole number counts as that number: 3.00000000001 reads
  // element 3 and 0.99999999999 reads element 1.
  element("%0 3.00000000001", "30");
  element("%0 0.99999999999", "10");
  // The same rounding works against 3.99999999999, which becomes 4 and lies past the end of three
  // elements, while 1.5 is near no whole number.
  for (const char* row : {"%0 0", "%0 4", "%0 3.99999999999", "%0 1.5", "%0 1i", "%0 1e300"}) {
    element(row, "error: 6.index out of bounds");
  }
  element("%1 1 2", "0+2i");
  element("%1 2 1", "\"a\"");
  element("%1 1 3", "error: 10.index out of bounds");
  element("%1 1", "error: must be vector");
  // Two dots take a whole axis: with 2 as the second index they give column 2, and with 2 as the
  // first index they give row 2.
  element("%1 .. 2", "[0+2i; 4]");
  element("%1 2 ..", "[\"a\" 4]");
  element("%1 x 1", "error: 2.invalid array index");
  // With both indices wrong the error names 3, not the 2 that a wrong first index alone gets.
  element("%1 x y", "error: 3.invalid array index");
  element("5 1", "error: must be array");
}

TEST(Instructions, ACalleeDoesNotShiftTheOriginOfItsCaller) {
  // Reports the origin in force at the moment of the call, which lets a program observe its own
  // setting after a callee has returned.
  const auto origin =
      +[](UfxCallContext*, int, sAnyval* const*) -> sAnyval* { return number(array_origin()); };
  // The second row leaves the callee through a fault, so the caller's origin must come back on the
  // trap's path as well as on a normal return. In the third row a text is no origin, and the
  // earlier 2 stays in force.
  expect_results(
      {
          {"(fn 0 1 (_ set_origin 1) ($1 load (fn 0 0 (_ set_origin 5) (_ return 0)))"
           " (_ apply $1) ($1 %0) (_ return $1))",
           "1"},
          {"(fn 0 1 (_ set_origin 1) ($1 load (fn 0 0 (_ set_origin 5) (_ -div 1 0) (_ return 0)))"
           " (_ set_trap @x) (_ apply $1) @x ($1 %0) (_ return $1))",
           "1"},
          {"(fn 0 1 (_ set_origin 2) (_ set_origin \"a\") ($1 %0) (_ return $1))", "2"},
      },
      {native("origin", 0, origin)});
  // Once the programs are done, the origin seen outside them is 0 again.
  EXPECT_EQ(array_origin(), 0);
}

TEST(Instructions, WhatIsHandedOnIsMarkedShared) {
  for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
    for (const char* text : {
             "(fn 1 2 ($2 load_shared $1) (_ return 0))",
             "(fn 1 2 ($2 -ValueOf $1) ($2 aref $2 .. ..) (_ return 0))",
             "(fn 1 2 ($2 load (fn 1 1 (_ return 0))) (_ apply $2 0) (_ apply $2 $1) (_ return 0))",
         }) {
      sMatrix* array = matrix(1, 2, "(1 2)");
      // The matrix goes in wrapped with a unit, but the mark is looked for on the bare matrix
      // inside, which is what a later write would change. The last program calls its function with
      // a number first, so the matrix meets a call that has already run once.
      Machine().call(assemble(text, {}, shortcuts), {in_metres(array)});
      EXPECT_TRUE(matrix_is_shared(array)) << text;
    }
  }
}

TEST(Instructions, ASharedMatrixIsNotWrittenInPlace) {
  // Both slots refer to one matrix when 9 is written through $2. The write must go to a copy, so
  // $1 keeps [7; 8] and only $2 becomes [9; 8].
  expect_results(
      {{"(fn 0 2 ($1 -mkMatrix 2 1 7 8) ($2 load_shared $1) ($2 -set_aref1 9 $2 0)"
        " ($1 -mkList $1 $2) (_ return $1))",
        "([7; 8] [9; 8])"}});
}

TEST(Instructions, Loops) {
  // Static because note is turned into a plain function pointer and so cannot capture anything. It
  // collects over calls, hence the clear at the start of each run.
  static std::string seen;
  const auto note = +[](UfxCallContext*, sAnyval* value) {
    seen += show(value) + " ";
    return value;
  };
  const auto list = [](Values values) { return aList::mk(gc(), make_chain(gc(), values)); };
  const auto run = [&](sAnyval* values, Shortcuts shortcuts) {
    seen.clear();
    // Each element is overwritten with 99 after it is noted. The value returned is still the last
    // element, so iterate has to write $3 even when it finds nothing more and does not jump.
    sAnyval* last = Machine().call(
        assemble("(fn 1 3 ($2 iterator $1) ($3 FirstOf $2) @more (_ %0 $3) ($3 load 99)"
                 " ($3 iterate @more $2) (_ return $3))",
                 {native("note", 1, note)}, shortcuts),
        {values});
    return seen + "| " + show(last);
  };
  // A range is given by its first, second and last value, so 5, 3, 0 steps by -2 and stops at 1.
  // Elements come from repeated addition, and an end point missed by rounding still counts: 0.1
  // added three times gives 0.30000000000000004, which is taken for 0.3. Matrices are walked down
  // their columns, and nested lists are flattened with empty ones skipped. A bad element is
  // reported only when the loop reaches it, so the 1 before it is still seen.
  const std::pair<sAnyval*, const char*> rows[] = {
      {range(1, 2, 3), "1 2 3 | 3"},
      {range(5, 3, 0), "5 3 1 | 1"},
      {range(0, 0.1, 0.3), "0 0.1 0.2 0.30000000000000004 | 0.30000000000000004"},
      {range(1, 2, 0), "| error: empty iterator"},
      {range(1, 1, 5), "| error: empty iterator"},
      {range(0, 1, 1e9), "| error: range too long"},
      // Counting takes an end point that the additions overshoot, here past the largest double.
      {range(1.5976935e308, 1.6976935e308, 1.797693e308),
       "1.5976935e308 1.6976935e308 | error: overflow"},
      {range(-1e308, -5e307, 1e308), "-1e308 -5e307 0 5e307 1e308 | 1e308"},
      // Elements this large, but bounded well below the largest double, take the fast loop, and
      // come by the same repeated addition.
      {range(-3e307, -2e307, 0),
       "-3e307 -2e307 -1.0000000000000001e307 -2.4948003869184e291 | -2.4948003869184e291"},
      {list({number(1), range(1, 2, 1e300)}), "1 | error: range too long"},
      {matrix(2, 2, "(1 2i \"a\" 4)"), "1 \"a\" 0+2i 4 | 4"},
      {make_matrix(gc(), 0, 3), "| error: empty iterator"},
      {number(7), "7 | 7"},
      {list({read("(1 () (2))"), range(3, 4, 4), matrix(1, 1, "(5)"), read("()")}),
       "1 2 3 4 5 | 5"},
      {read("\"text\""), "| error: 5.must be range"},
      {read("(1 x)"), "1 | error: 5.must be range"},
  };
  // Both the elements seen and the ending after the bar have to match in either mode.
  for (const auto& [values, expected] : rows) {
    EXPECT_EQ(run(values, Shortcuts::kOn), expected);
    EXPECT_EQ(run(values, Shortcuts::kOff), expected);
  }
  // After the loop over 1, 2, 3 final_iterand yields 3, and the 8 kept in $2 beside the iterator
  // must be intact to make 11. A lone 7 can be iterated, as a row above shows, but a second
  // operand makes it an error.
  expect_results(
      {
          {"(fn 0 2 ($2 -plus 4 4) ($1 iterator %0) (_ FirstOf $1) @x (_ iterate @x $1)"
           " ($1 final_iterand $1) ($1 -plus $1 $2) (_ return $1))",
           "11"},
          {"(fn 0 1 ($1 iterator 7 1) (_ return 0))", "error: 5.must be range"},
      },
      {range(1, 2, 3)});
}

}  // namespace
}  // namespace rekon::test
