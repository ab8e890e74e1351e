/*
 * Checks how the evaluator is entered from outside and how parameters get their values from an
 * environment. The first tests compare the entry points, let a built-in call back, and read
 * settings through the evaluator. The Binding tests run small lambdas against Names, which answers
 * a few fixed names and logs each request, so both the result and the lookups behind it can be
 * compared.
 */
#include "interfaces/units.h"
#include "tests/runtime/samples.h"

namespace rekon::test {
namespace {

TEST(CallBack, OnlyEvalLambdaByRefCarriesUnits) {
  Machine machine;
  sLambda* identity = assemble("(fn 1 1 (_ return $1))");
  // Metres and seconds never agree, so the units instruction fails whenever it is carried out.
  // EvalLambda1 returns the argument all the same, which shows that it passes over the check.
  sLambda* mismatch =
      assemble("(fn 1 1 (_ units -EqDims %0 %1) (_ return $1))", {metre(), second()});
  sAnyval* result;
  EXPECT_EQ(machine.evaluator.EvalLambda1(identity, in_metres(number(2)), &result), S_OK);
  EXPECT_EQ(show(result), "2");
  EXPECT_EQ(show(machine.call(identity, {in_metres(number(2))})), "2 m");

  sMatrix* array = matrix(1, 1, "(3)");
  machine.evaluator.EvalLambda1(mismatch, array, &result);
  // The very same matrix comes back, not a copy, so it has to be marked shared before anybody
  // writes to it.
  EXPECT_EQ(result, array);
  EXPECT_TRUE(matrix_is_shared(array));
  EXPECT_EQ(show(machine.call(mismatch, {array})), "error: incompatible units");
  EXPECT_EQ(show(machine.call(number(1))), "error: must be function");
}

TEST(CallBack, ABuiltInMayCallBackAndUseAnotherEvaluator) {
  // The callback squares 3 to 9 and a second machine squares that to 81; adding the 1+1i kept in
  // $1 gives 82+1i. The collection between the two calls happens while the outer frame still holds
  // $1, so that value must survive it.
  const auto twice = +[](UfxCallContext* context, sAnyval* f, sAnyval* x) {
    context->callback->EvalLambda1(as<sLambda>(f), x, &x);
    collect_and_overwrite();
    return Machine().call(f, {x});
  };
  expect_results({{R"((fn 0 2  ($1 -plus 1i 1)  ($2 %0 (fn 1 1 ($1 -mult $1 $1) (_ return $1)) 3)
                      ($2 -plus $1 $2)  (_ return $2)))",
                   "82+1i"}},
                 {native("twice", 2, twice)});
}

TEST(CallBack, ReachesTheSettingsOfItsEngine) {
  Machine machine;
  int answer;
  // The seed is checked in both directions: a value set through the evaluator shows up in the
  // machine, and one written to the machine is read back through the evaluator.
  machine.evaluator.SetSeed(42);
  EXPECT_EQ(machine.seed, 42);
  machine.seed = 43;
  machine.evaluator.GetSeed(&answer);
  EXPECT_EQ(answer, 43);
  machine.evaluator.GetUnitSystem(&answer);
  EXPECT_EQ(answer, SI_SYSTEM);
}

// A null answer means that the name is unknown, while an error value means that it is known but
// failed.
struct Names : Environment {
  sAnyval* lookup(const char* text) override {
    const std::string_view name = text;
    asked += std::string(name) + " ";
    if (name == "x") return number(x);
    if (name == "r") return range(1, 2, 3);
    // Matches by prefix, so a name that arrives with its suffix still on, such as bad-f-, gets the
    // same error.
    if (name.starts_with("bad")) return aError::mk(gc(), "broken", 5);
    return name == "stopped" ? aError::mk(gc(), "interrupted") : nullptr;
  }

  double x = 0;
  // Every request in order, each followed by a space, repeated names included.
  std::string asked;
};

// The body only returns its parameter, so the result is whatever binding produced. The parameter
// is placed at 9, which tells an error raised by binding from one that came out of the lookup at
// place 5.
sLambda* reader_of(const char* name) {
  sLambda* f = assemble("(fn 1 1 (_ return $1))");
  f->_bvs = make_chain(gc(), {aIdentifier::mk(gc(), name, 9)});
  return f;
}

TEST(Binding, FollowsTheSuffixesOfAParameter) {
  // A plain range is turned into a matrix, which is why ORIGIN is asked for; with -r- it stays a
  // range and ORIGIN is not needed. Without a suffix the lookup's error is replaced by an
  // undefined variable at 9, with -re- it passes through, and with -md- it becomes [0]. An
  // interruption is not replaced even under -md-.
  const struct {
    const char* name;
    std::string result;
    const char* asked;
    std::vector<int> places;
  } rows[] = {
      {"x-rf--re--md-", "0", "x ", {}},
      {"y", "error: undefined variable", "y ", {9}},
      {"r", "[1; 2; 3]", "r ORIGIN ", {}},
      {"r-r-", show(range(1, 2, 3)), "r ", {}},
      {"r-rf-", "error: illegal context", "r ", {9}},
      {"bad", "error: undefined variable", "bad ", {9}},
      {"bad-re-", "error: broken", "bad ", {5}},
      {"bad-f-", "error: broken", "bad-f- ", {5}},
      {"bad-md-", "[0]", "bad ", {}},
      {"stopped-md-", "error: interrupted", "stopped ", {0}},
  };
  for (const auto& row : rows) {
    Names names;
    sAnyval* result;
    Machine().evaluator.EvalLambdaInEnv(reader_of(row.name), aEnv::mk(gc(), &names), &result);
    EXPECT_EQ(show(result), row.result) << row.name;
    EXPECT_EQ(names.asked, row.asked);
    EXPECT_EQ(places(result), row.places) << row.name;
  }
}

// Two lambdas share one body, whose decoded form keeps the uses of one list of parameters at a
// time; what it keeps must survive collections.
TEST(Binding, TheUsesOfParametersFollowTheLambdaThroughCollections) {
  sLambda* plain = reader_of("x");
  sLambda* marked = reader_of("r-r-");
  marked->_body = plain->_body;
  Names names;
  names.x = 4;
  // The order covers a change of parameter list in both directions as well as a repeated one. Uses
  // left over from the other lambda would show in the log, as x and r are asked for by different
  // names.
  for (sLambda* f : {plain, marked, plain, plain, marked}) {
    collect_and_overwrite();
    names.asked.clear();
    sAnyval* result;
    Machine().evaluator.EvalLambdaInEnv(f, aEnv::mk(gc(), &names), &result);
    EXPECT_EQ(show(result), f == plain ? "4" : show(range(1, 2, 3)));
    EXPECT_EQ(names.asked, f == plain ? "x " : "r ");
  }
}

// The uses, with the names that lose their marks, may lie beside the constants and the argument
// lists of the decoded code; neither may spoil the other, then or after collections.
TEST(Binding, TheUsesOfParametersLeaveTheDecodedCodeWhole) {
  sLambda* f = assemble("(fn 3 4 ($4 -mkMatrix 1 5 $1 2.5 $2 $3 7) (_ return $4))");
  // All three parameters ask for x, two of them only after losing their marks, and the constants
  // 2.5 and 7 stand between and after them in the matrix. Run 1 must therefore give [1 2.5 1 1 7].
  f->_bvs = make_chain(gc(), {aIdentifier::mk(gc(), "x-re-", 9), aIdentifier::mk(gc(), "x", 9),
                              aIdentifier::mk(gc(), "x-rf--md-", 9)});
  Names names;
  for (int run = 0; run < 3; ++run) {
    // A new value for each run exposes a binding that was kept from the run before.
    names.x = run;
    names.asked.clear();
    sAnyval* result;
    Machine().evaluator.EvalLambdaInEnv(f, aEnv::mk(gc(), &names), &result);
    const std::string x = std::to_string(run);
    EXPECT_EQ(show(result), "[" + x + " 2.5 " + x + " " + x + " 7]");
    EXPECT_EQ(names.asked, "x x x ORIGIN ");
    collect_and_overwrite();
  }
}

TEST(Binding, TheNumberOneChoosesTheAlternateEnvironment) {
  // The usual environment answers 0 for x and the alternate one 1, so the result names the
  // environment that was used.
  Names usual, alternate;
  alternate.x = 1;
  Machine machine(nullptr, nullptr, aEnv::mk(gc(), &usual), aEnv::mk(gc(), &alternate));
  const auto x_in = [&](sAnyval* choice) {
    sAnyval* result;
    machine.evaluator.EvalLambdaInEnv(reader_of("x"), choice, &result);
    return show(result);
  };
  EXPECT_EQ(x_in(number(1)), "1");
  EXPECT_EQ(x_in(number(2)), "0");
  EXPECT_EQ(x_in(nullptr), "0");
  // A value that is neither an environment nor a number does not fall back to the usual
  // environment: the name stays undefined.
  EXPECT_EQ(x_in(read("\"no environment\"")), "error: undefined variable");
}

}  // namespace
}  // namespace rekon::test
