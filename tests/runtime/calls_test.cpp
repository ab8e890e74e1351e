/*
 * Runs small hand-assembled functions through the evaluator and compares the printed result or
 * error, covering argument passing, frames and closures, overflow, element-wise application,
 * components and expression trees. Tests about lifetime follow one pattern: run the code, collect
 * and overwrite freed memory, then run or read again, so that a pointer the collector did not know
 * of shows as a wrong value. Native callbacks are lambdas without captures, so what they record
 * goes into static variables.
 */
#include <cstring>

#include "platform/com/activation.h"
#include "platform/com/com_object.h"
#include "platform/values/constructors.h"
#include "platform/values/forms.h"
#include "runtime/conditional.h"
#include "runtime/emitter.h"
#include "runtime/program.h"
#include "tests/runtime/samples.h"

namespace rekon::test {
namespace {

TEST(Calls, ArgumentsAndFunctionValues) {
  // A variadic of arity 2 called with 1, 2, 3, 4 has 1 in $1 and the list (2 3 4) in $2; with one
  // argument $2 is the empty list. The function that adds 1 to its own $1 answers 1 at the third
  // call too, since each call starts from a zeroed slot. A unit that is applied answers itself.
  expect_results(
      {
          {"(fn 0 1 ($1 load (fn 2 2 (_ return $1))) (_ apply $1 1 2) ($1 apply $1 1) (_ return "
           "$1))",
           "error: too few arguments"},
          {"(fn 0 1 ($1 apply (fn 0 0 (_ return 1)) 1) (_ return $1))",
           "error: too many arguments"},
          {"(fn 0 1 ($1 apply (variadic 2 3 (_ return $2)) 1) (_ return $1))", "()"},
          {"(fn 0 1 ($1 apply (variadic 2 3 (_ return $2)) 1 2 3 4) (_ return $1))", "(2 3 4)"},
          {"(fn 0 1 ($1 apply (variadic 2 3 (_ return $3)) 1 2 3 4) (_ return $1))", "0"},
          {"(fn 0 2 ($1 load (fn 0 1 ($1 -plus $1 1) (_ return $1))) (_ apply $1) (_ apply $1)"
           " ($2 apply $1) (_ return $2))",
           "1"},
          {"(fn 0 1 ($1 quote %0) ($1 apply $1 5 3) (_ return $1))", "2"},
          {"(fn 0 1 ($1 quote %0) ($1 apply $1 5) (_ return $1))", "error: too few arguments"},
          {"(fn 0 1 ($1 apply %1 1 2 3) ($1 -mkUnitedValue $1 2) (_ return $1))", "2 m"},
          {"(fn 0 1 ($1 apply 7 1) (_ return $1))", "error: illegal function value"},
          {"(fn 0 1 ($1 apply %1 5 3 4) (_ return $1))", "<unit m>"},
          {"(fn 0 1 ($1 apply_symbolic %0 5 3) (_ return $1))", "2"},
      },
      {built_in("-sub"), metre()});
}

TEST(Calls, TakeUnitsApartAndJoinThemAgain) {
  // Twice, since only a function that has run before is called in place.
  const auto twice = [](const std::string& body, const std::string& argument) {
    // The call with 1 is the earlier run; the result of the second call is the one returned.
    return "(fn 0 2 ($1 load (fn 1 3 " + body + ")) (_ apply $1 1) ($2 apply $1 " + argument +
           ") (_ return $2))";
  };
  const std::string rejoin =
      "($2 ExtractUnit $1) ($1 ValueOf $1) ($3 -mkUnitedValue $2 $1) (_ return $3)";
  // Here the unit is written over the argument itself, so the later ValueOf no longer reads the
  // original. The answer depends on the unit and the constant alone: for 3 the unit is plain and
  // the result is 4.
  const std::string overwrite =
      "($1 ExtractUnit $1) ($2 ValueOf $1) ($3 -mkUnitedValue $2 4) (_ return $3)";
  expect_results({{twice(rejoin, "3").c_str(), "3"},
                  {twice(rejoin, "2i").c_str(), "0+2i"},
                  {twice(rejoin, "%0").c_str(), "2 m"},
                  {twice(overwrite, "3").c_str(), "4"}},
                 {in_metres(number(2))});
}

// A call in place clears only the slots that its code may read before it writes them, so the
// callee is run where another has just left its variables.
TEST(Calls, AVariableReadBeforeItIsWrittenIsZero) {
  // Called with 1, this leaves 8, 9 and 10 in slots 2 to 4. If the next callee found them, the
  // first row below would give 18 instead of 10.
  const char* const kLitter =
      "(fn 1 4 ($2 -plus $1 7) ($3 -plus $1 8) ($4 -plus $1 9) (_ return $4))";
  struct Row {
    const char* callee;
    const char* argument;
    const char* result;
  };
  // In the loop row $4 counts down from 3 and $2 gains 1 at each turn, so the result is 3 only if
  // $2 begins at 0. In the branch_else row the jump is taken for 0, $2 stays unwritten, and the
  // sum is 0 + 1.
  const Row rows[] = {
      // Written on one arm of a branch only.
      {"(fn 1 4 (_ branch_if @x $1) ($2 -plus 1 2) @x ($3 -plus $2 10) (_ return $3))", "1", "10"},
      {"(fn 1 4 (_ branch_if @x $1) ($2 -plus 1 2) @x ($3 -plus $2 10) (_ return $3))", "0", "13"},
      {"(fn 1 4 (_ branch_if @a $1) ($2 load 5) (_ branch @b) @a ($3 load 6) @b ($4 -plus $2 $3)"
       " (_ return $4))",
       "1", "6"},
      // Written later in a loop, read at its first turn.
      {"(fn 1 4 ($4 load $1) @top ($3 -plus $2 1) ($2 load $3) ($4 -sub $4 1) (_ branch_if @top $4)"
       " (_ return $2))",
       "3", "3"},
      // A jump that would store stores nothing when it is taken.
      {"(fn 1 4 ($2 branch_else @x $1) @x ($3 -plus $2 1) (_ return $3))", "0", "1"},
      // Code that makes a closure may read any slot through it.
      {"(fn 1 4 ($4 load (closure 0 0 (_ return $3^1))) ($4 apply $4) (_ return $4))", "0", "0"},
  };
  for (const Row& row : rows) {
    // Both calls come from one caller at the same depth, so the callee's frame can fall on the
    // slots just left by the other function.
    const std::string text = std::string("(fn 0 3 ($3 load ") + kLitter +
                             ") ($1 apply $3 1) ($3 load " + row.callee + ") ($2 apply $3 " +
                             row.argument + ") (_ return $2))";
    expect_results({{text.c_str(), row.result}});
  }
}

// A call site remembers the function that it called last, with that function's enclosing frames.
TEST(Calls, ACallSiteFollowsItsChangingCallee) {
  // One site calls two closures over different frames and a plain function, in turn.
  expect_results(
      {{R"((fn 0 8  ($1 load (fn 1 2 ($2 load (closure 0 0 (_ return $1^1))) (_ return $2)))
      ($2 apply $1 10)  ($3 apply $1 20)  ($8 load (fn 0 0 (_ return 5)))  ($4 load 0)  ($5 load 6)
      @top ($6 apply $2)  ($4 -plus $4 $6)  ($7 load $2)  ($2 load $3)  ($3 load $8)  ($8 load $7)
      ($5 -sub $5 1)  (_ branch_if @top $5)  (_ return $4)))",
        "70"}});

  // What it remembers stays alive, so no later closure takes its place.
  sLambda* maker = assemble("(fn 1 2 ($2 load (closure 0 0 (_ return $1^1))) (_ return $2))");
  sLambda* call = assemble("(fn 1 1 ($1 apply $1) (_ return $1))");
  Machine machine;
  for (int i = 0; i < 20; ++i) {
    sAnyval* closure = machine.call(maker, {number(i)});
    // The first run makes the call site remember the closure, and the second can use what it
    // remembers.
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(show(machine.call(call, {closure})), std::to_string(i));
    }
    // If the site held its closure without keeping it alive, the next one could be made at the
    // same address, be taken for the old one and answer with the previous i.
    collect_and_overwrite();
  }
}

TEST(Calls, ClosuresShareTheVariablesOfTheirMaker) {
  // In the first row $1 goes 2, 3, then 30 through the first closure, then 31, which the second
  // closure reads. In the second row the two frames hold 2 and 5, so the difference is -3; a
  // shared frame would give 0.
  expect_results({
      // Both closures and the maker count on one variable.
      {R"((fn 0 3  ($1 -plus 1 1)
          ($2 load (closure 0 0 ($1^1 -mult $1^1 10) (_ return 0)))  ($3 load (closure 0 0 (_ return $1^1)))
          ($1 -plus $1 1)  (_ apply $2)  ($1 -plus $1 1)  ($1 apply $3)  (_ return $1)))",
       "31"},
      // Each call has a frame of its own, which outlives it.
      {R"((fn 0 3  ($1 load (fn 1 2 ($2 load (closure 0 0 (_ return $1^1))) (_ return $2)))
          ($2 -plus 1 1)  ($2 apply $1 $2)  ($3 -plus 2 3)  ($3 apply $1 $3)
          ($2 apply $2)  ($3 apply $3)  ($1 -sub $2 $3)  (_ return $1)))",
       "-3"},
  });
}

TEST(Calls, AClosureKeepsItsWholeChainOfFramesAndIsNotCapturedAgain) {
  constexpr int kDepth = 14;
  std::string text = "(closure 1 1 (_ return $1^" + std::to_string(kDepth) + "))";
  for (int level = 0; level < kDepth; ++level) text = "(closure 1 1 (_ return " + text + "))";
  Machine machine;
  sAnyval* f = assemble(text);
  // Each call returns the next closure inward. The first one stores 42 in the outermost frame,
  // which lies 14 links out from the innermost closure, just where $1^14 looks.
  for (int level = 0; level < kDepth; ++level) f = machine.call(f, {number(level + 42)});
  collect_and_overwrite();
  // Loading a finished closure must leave its frames alone. If load captured the current frame
  // again, the chain to 42 would be lost.
  expect_results({{"(fn 0 1 ($1 load %0) ($1 apply $1 0) (_ return $1))", "42"}}, {f});
}

TEST(Calls, RecursionIsDeepAndThenOverflows) {
  if (std::getenv("REKON_GC_STRESS") != nullptr) GTEST_SKIP() << "too many allocations";
  // A variadic function is called through the machine stack, any other in place.
  const std::pair<std::string, int> rows[] = {{"closure 1", 50'000}, {"variadic 2", 500}};
  for (const auto& [kind, depth] : rows) {
    // $2^1 is slot 2 of the enclosing count, which holds this same function, so it calls itself.
    // At 0 it jumps to @end with $3 still 0, and each return adds 1, so a call with n answers n.
    sLambda* step = assemble("(" + kind + R"( 3  (_ branch_if_not @end $1)  ($3 -sub $1 1)
        ($3 apply $2^1 $3)  ($3 -plus $3 1)  @end (_ return $3)))");
    // The assembler makes a captured chain for a closure only, yet both kinds here read $2^1, so
    // both are given one.
    step->_local_vars = make_chain(gc(), {sComplexZero});
    sLambda* count = assemble("(fn 1 2 ($2 load %0) ($1 apply $2 $1) (_ return $1))", {step});
    Machine machine;
    sAnyval* overflow = machine.call(count, {number(1e8)});
    EXPECT_EQ(show(overflow), "error: stack overflow");
    // The error must not collect a place for each of the many calls that it leaves.
    EXPECT_LT(places(overflow).size(), 4);
    // The same machine runs again after the overflow, so the failed call must have left its stacks
    // usable.
    EXPECT_EQ(show(machine.call(count, {number(depth)})), show(number(depth)));
  }
}

TEST(Calls, TheValueStackCoversWhatIsPushed) {
  const auto count = +[](UfxCallContext*, int n, sAnyval* const*) -> sAnyval* { return number(n); };
  Machine machine;
  const auto call_with = [&](std::size_t n) {
    // The argument chain lies in a plain vector and is linked by hand; it must outlive the
    // evaluation, so the result is shown before the vector goes.
    std::vector<sCons> cells(n, {sComplexOne, nullptr});
    for (std::size_t i = 1; i < n; ++i) cells[i - 1]._tl = &cells[i];
    sAnyval* f = native("count", 0, count);
    sAnyval* result;
    machine.evaluator.EvalLambda(static_cast<sLambda*>(f), cells.data(), &result);
    return show(result);
  };
  // One pointer more than the value stack has room for.
  EXPECT_EQ(call_with(ValueStack::kBytes / sizeof(void*) + 1), "error: stack overflow");
  EXPECT_EQ(call_with(40'000), "40000");
}

// A built-in that may keep its arguments gets records of them, never the number that lies in the
// frame, so that what it keeps outlives the call and the collections after it. An error that it
// answers takes the place of its call.
TEST(Calls, ABuiltInThatKeepsItsArgumentsGetsRecordsOfThem) {
  static sAnyval* kept = nullptr;  // Where the collector sees it.
  const auto keep = +[](UfxCallContext*, sAnyval* value) -> sAnyval* {
    kept = value;
    return show(value) == "0" ? aError::mk(gc(), "no zero") : value;
  };
  for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
    // For 2 the built-in receives 6 and the function returns 7. For 0 it receives 0 and answers
    // with an error, whose place is that of the second instruction.
    sLambda* f = assemble("(fn 1 2 ($2 mult $1 3) ($2 %0 $2) ($2 plus $2 1) (_ return $2))",
                          {native("keep", 1, keep)}, shortcuts);
    Machine machine;
    EXPECT_EQ(show(machine.call(f, {number(2)})), "7");
    collect_and_overwrite();
    // New blocks of the size of two doubles take over freed memory, so a kept number that had been
    // collected would no longer read as 6.
    for (int i = 0; i < 1000; ++i) std::memset(aMatrix::mkDbl(gc(), 2), 0x5A, 2 * sizeof(double));
    EXPECT_EQ(show(kept), "6");
    sAnyval* failed = machine.call(f, {number(0)});
    EXPECT_EQ(show(failed), "error: no zero");
    EXPECT_EQ(places(as<sError>(failed)), std::vector{2});
  }
}

// A code vector is decoded at its first run, and what came of that runs every later call. The
// collector scans the steps, the argument lists and the constants no more, so they must outlive
// collections through the vector alone; blocks made after a collection take over what it freed.
TEST(Calls, KeepTheirDecodedCodeThroughCollections) {
  sLambda* f = assemble(
      "(fn 1 3 ($2 units -DimsLikeMult %0 %0) ($3 -mkMatrix 1 3 $1 7 %1) ($3 -mkUnitedValue $2 $3)"
      " (_ return $3))",
      {metre(), number(0.5)});
  const Program* decoded = nullptr;
  Machine machine;
  for (const auto& [argument, expected] :
       {std::pair{1.0, "[1 7 0.5] m^2"}, {2.0, "[2 7 0.5] m^2"}}) {
    EXPECT_EQ(show(machine.call(f, {number(argument)})), expected);
    const Program* program = as<sAnyvalVec>(f->_body)->program;
    ASSERT_NE(program, nullptr);
    // The second run must find the program of the first, not decode the vector again.
    EXPECT_EQ(program, decoded != nullptr ? decoded : program);
    decoded = program;
    collect_and_overwrite();
    for (int i = 0; i < 1000; ++i) std::memset(aMatrix::mkDbl(gc(), 16), 0x5A, 16 * sizeof(double));
  }
}

TEST(ElementWise, GoesRowByRowAndStopsAtTheFirstError) {
  static std::string seen;
  const auto note = +[](UfxCallContext*, sAnyval* value) -> sAnyval* {
    seen += show(value) + " ";
    return show(value) == "3" ? aError::mk(gc(), "no three") : value;
  };
  const std::pair<const char*, const char*> rows[] = {
      {"(1 2 4 5 6 7)", "1 2 4 5 6 7 | [1 2 4; 5 6 7]"},
      {"(1 2 3 4 5 6)", "1 2 3 | error: no three"},
  };
  for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
    sLambda* f = assemble("(fn 1 1 ($1 apply_vectorized %0 $1) (_ return $1))",
                          {native("note", 1, note)}, shortcuts);
    // The callback notes its arguments in order: the first matrix is seen as 1 2 4, then 5 6 7. In
    // the second, nothing after 3 is seen, and the error stands in place of the whole matrix.
    for (const auto& [cells, expected] : rows) {
      seen.clear();
      sAnyval* result = Machine().call(f, {matrix(2, 3, cells)});
      EXPECT_EQ(seen + "| " + show(result), expected);
    }
  }
}

TEST(ElementWise, ValuesAndUnits) {
  const auto whole = +[](UfxCallContext*, sAnyval* a, sAnyval*) { return a; };
  sFunction* masked = native("masked", 2, whole);
  // With this set, the first argument arrives whole while the second is walked, so [1 2] comes
  // back once for each cell.
  masked->data._ignore_vectorize = "1";
  const auto map = [&](const std::string& operands, const char* result) {
    const std::string text = "(fn 0 1 ($1 apply_vectorized " + operands + ") (_ return $1))";
    expect_results({{text.c_str(), result}},
                   {built_in("-div"), matrix(2, 2, "(0 2 4i 8)"), matrix(1, 2, "(1 2)"), masked,
                    in_metres(matrix(1, 2, "(1 2)")), in_metres(number(5)),
                    aUnitedValue::mk(gc(), second(), number(5)),
                    native("exempt", 2, whole, kFunctionIgnoresVectorize)});
  };
  map("%0 %1 2", "[0 1; 0+2i 4]");
  map("%0 6 2", "3");
  map("%0 1 %1", "error: singularity");
  map("%0 %1 %2", "error: array size mismatch");
  map("%3 %2 %2", "[[1 2] [1 2]]");
  map("%7 %2 %2", "[1 2]");
  map("(fn 1 1 (_ return \"a\")) %2", "[\"a\" \"a\"]");
  map("(fn 1 1 (_ return $1)) %4", "[1 2] m");
  // Picks $2 where the cell is 1 and $3 elsewhere, so over [1 2] the first cell gets $2 and the
  // second $3. A zero fits the metres of the other cell, giving [5 0] m, but a plain 1 or a value
  // in seconds does not.
  const std::string choice =
      "(fn 3 4 ($4 -EQUALS $1 1) (_ branch_if @a $4) (_ return $3) @a (_ return $2)) %2 ";
  map(choice + "%5 0", "[5 0] m");
  map(choice + "0 %5", "[0 5] m");
  map(choice + "%5 1", "error: incompatible units");
  map(choice + "%5 %6", "error: incompatible units");
}

struct Echo : ComObject<IOvxComponent> {
  HRESULT Initialize(IUnknown*) override { return S_OK; }
  HRESULT Eval(UfxCallContext*, int arity, sAnyval** inputs, sAnyval** output) override {
    ChainBuilder list(gc());
    for (int i = 0; i < arity; ++i) list.append(inputs[i]);
    *output = list.list();
    return S_OK;
  }
};

TEST(Calls, ComponentsAndSymbolicFunctions) {
  Echo echo;
  const auto apply = [](IOvxComponent* symbolic, sAnyval* f) {
    return show(Machine(nullptr, symbolic)
                    .call(assemble("(fn 1 1 ($1 apply $1 1 2 3) (_ return $1))"), {f}));
  };
  EXPECT_EQ(apply(nullptr, gc_record<sComponent>(gc(), echo.identity())), "(1 2 3)");
  EXPECT_EQ(apply(nullptr, gc_record<sComponent>(gc())), "error: Could not Eval Component");
  // A component sees the bare arguments, but the symbolic engine gets one input, the whole
  // application with the function at its head. Hence the extra pair of brackets in the echo.
  EXPECT_EQ(apply(&echo, read("f")), "((f 1 2 3))");
  EXPECT_EQ(apply(&echo, aSymbolicExpression::mk(gc(), "g")), "((g 1 2 3))");
  EXPECT_EQ(apply(&echo, read("-stupid_idiot_untilcheck")), "1");
  EXPECT_EQ(apply(nullptr, read("f")), "error: Unknown error");
  EXPECT_EQ(apply(CreateOvxComponent(kSymbolicEngineProgID, nullptr).get(), read("f")),
            "error: symbolic evaluation is not available");
}

TEST(Trees, AreEvaluatedInTheCurrentFrame) {
  const auto application = [](sAnyval* f, Values arguments, LocationTag tag = 0) {
    return aApply::mk(gc(), f, make_chain(gc(), arguments), tag);
  };
  sAnyval* variable = aIdentifier::mk(gc(), aString::mk(gc(), "x"), sLocalDef{1, 0}, 0);
  sDefn* definition = Defn::mk(gc(), variable, nullptr);
  definition->_compiled_value = application(built_in("-sub"), {number(5), number(3)});
  sAnyval* failing = application(built_in("-div"), {number(1), number(0)}, 70);

  // The let puts 5 - 3 into slot 1, and its body reads it back. The condition i counts as true
  // although its real part is 0, and the failing branch is then left alone; with 0 it is evaluated
  // and its error comes out.
  const std::pair<sAnyval*, const char*> rows[] = {
      {aLet::mk(gc(), make_chain(gc(), {definition}), EmitValueRef(gc(), variable, {}, 0), 1), "2"},
      {aEvalLiteral::mk(gc(), read("(a b)")), "(a b)"},
      {aVectorize::mk(gc(), application(built_in("-div"), {number(6), matrix(1, 2, "(2 3)")})),
       "[3 2]"},
      {MakeIfOpCode(gc(), number(0, 1), number(1), failing, 0), "1"},
      {MakeIfOpCode(gc(), number(0), number(1), failing, 0), "error: singularity"},
      {MakeIfOpCode(gc(), read("x"), number(1), number(2), 0), "error: must be scalar"},
      {assemble("(fn 0 1 (_ set_origin 1) (_ return 4))")->_body, "4"},
      {aBreak::mk(gc()), "error: unknown error"},
  };
  for (const auto& [tree, result] : rows) {
    // The aref with index 0 runs after the tree. It succeeds only if the origin is 0 again, so a
    // set_origin inside the tree must not leak into this function.
    expect_results({{"(fn 0 2 ($2 eval %0) (_ aref %1 0) (_ return $2))", result}},
                   {tree, matrix(1, 1, "(1)")});
  }

  // An exception leaves the calls that it passes, and their places, behind.
  const auto lambda = [](sAnyval* body) {
    return aLambda::mk(gc(), nullptr, body, nullptr, nullptr, 0, 0, 0, nullptr);
  };
  // Places run from the outer call to the inner one: 80 is the call of the lambda, 70 the division
  // inside it.
  EXPECT_EQ(places(Machine().call(lambda(application(lambda(failing), {}, 80)))),
            (std::vector{80, 70}));
}

}  // namespace
}  // namespace rekon::test
