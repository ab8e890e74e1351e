// The Compiler component as its callers see it: its contract, its failures and its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "compiler/source/compiler.h"
#include "compiler/source/record_pool.h"
#include "interfaces/instruction.h"
#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "tests/compiler/harness.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

class CompilerComponent : public testing::Test, public Environment {
 protected:
  void SetUp() override { ASSERT_EQ(compiler.Initialize(gc()), S_OK); }

  sAnyval* lookup(const char* name) override { return on_lookup ? on_lookup(name) : nullptr; }

  sLambda* compiled(sAnyval* source) {
    sAnyval* inputs[] = {aEnv::mk(gc(), this), source};
    sAnyval* code = nullptr;
    EXPECT_EQ(compiler.Eval(&context, 2, inputs, &code), S_OK);
    EXPECT_TRUE(as<sLambda>(code)->_flags & kLambdaCompiledUnit);
    return as<sLambda>(code);
  }

  static std::string parameters(const sLambda* code) { return show(aList::mk(gc(), code->_bvs)); }

  Compiler compiler;
  UfxCallContext context{gc(), nullptr};
  std::function<sAnyval*(std::string_view)> on_lookup;
};

TEST_F(CompilerComponent, RefusesABadCall) {
  EXPECT_EQ(Compiler().Initialize(nullptr), S_FALSE);
  sAnyval* inputs[] = {nullptr, read("1"), nullptr};
  for (const auto& [arity, first] : {std::pair{1, 0}, {3, 0}, {2, 1}}) {
    sAnyval* output = inputs[1];
    EXPECT_EQ(compiler.Eval(&context, arity, inputs + first, &output), S_FALSE);
    EXPECT_EQ(output, nullptr);
  }
}

TEST_F(CompilerComponent, AFailureBecomesCodeThatYieldsItsError) {
  sLambda* code = compiled(read("(f x -PLACEHOLDER)"));
  EXPECT_EQ(parameters(code), "()");
  const auto* error = as<sError>(run(code));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), "missing operand");
  EXPECT_EQ(error->_error, 6);

  EXPECT_EQ(show(run(compiled(read("(f (-CompileError (g x)))")))), "(g x)");
  on_lookup = [](auto) -> sAnyval* { throw 7; };
  EXPECT_EQ(show(run(compiled(read("x")))), "error: unknown error");
  on_lookup = [](auto) -> sAnyval* { throw_gc_alloc_failure(); };
  EXPECT_EQ(show(run(compiled(read("x")))), show(sError_OutOfMemory));
}

// Once the code is made, the records of the program that only the tree compiler read are handed
// back to the collector, and records made later take their room. So the code, and the code of a
// failure, must hold none of them: what it shows and what it yields stay as they were.
TEST(CompilerRecords, TheCodeHoldsNoneOfTheRecordsThatAreHandedBack) {
  // What the code yields, and the body of the program that the code of a failure keeps. A record
  // is shown by its kind.
  const std::pair<const char*, const char*> cases[] = {
      {"(-plus (-mult 2 five) ((-lambda (x) (-plus x 1)) 4))", "15 | "},
      {"(-EVAL_LITERAL (-plus (-mult five 2) ((-lambda (y) (-plus y 1)) 1)))", "<kind 7> | "},
      {"(-plus 1 (five . (-mult five ((-lambda (y) y) 2))))", "error: must be scalar or array | "},
      {"(-POP_MODE (-plus five ((-lambda (y) (-mult y 2)) 3)))", "<kind 52> | "},
      {"(-sequence ((-localassign t (-plus five 1)) (-mult t 2)))", "12 | "},
      {"(-plus ((-lambda (x) x) 1 2) (-mult five 2))", "error: too many arguments | <kind 7>"},
  };
  for (const auto& [source, expected] : cases) {
    sLambda* code = compile(source);
    const auto seen = [&] {
      const auto* failed = as<sLambda>(code->_uncompiled_body);
      return show(run(code)) + " | " + (failed != nullptr ? show(failed->_body) : "");
    };
    EXPECT_EQ(seen(), expected) << source;
    for (int n = 0; n < 500; ++n)
      compile("(-plus (-mult zero 7) ((-lambda (w) (-mult w 3)) five))");
    EXPECT_EQ(seen(), expected) << source;
  }
}

// A record kept for reuse comes back zeroed, for a request that it has room for, and only once.
TEST(CompilerRecords, AKeptRecordServesOneRequestThatFitsIt) {
  RecyclingAllocator recycling(gc());
  void* record = nullptr;
  ASSERT_EQ(gc()->gcAlloc(&record, 48), S_OK);
  std::memset(record, 0xff, 48);
  ASSERT_TRUE(KeepForReuse(record, 48));

  void* other = nullptr;
  ASSERT_EQ(recycling.gcAlloc(&other, 49), S_OK);
  EXPECT_NE(other, record);
  void* again = nullptr;
  ASSERT_EQ(recycling.gcAlloc(&again, 40), S_OK);
  ASSERT_EQ(again, record);
  EXPECT_TRUE(std::all_of(static_cast<char*>(again), static_cast<char*>(again) + 48,
                          [](char byte) { return byte == 0; }));
  ASSERT_EQ(recycling.gcAlloc(&again, 40), S_OK);
  EXPECT_NE(again, record);

  sCons* cell = Cons::mk(gc(), sComplexOne, nullptr);
  ASSERT_TRUE(KeepForReuse(cell, sizeof(sCons)));
  sCons* made = nullptr;
  ASSERT_EQ(recycling.mkCons(&made), S_OK);
  EXPECT_EQ(made, cell);
}

// The scan must tell the parameters of the code that Eval makes without an environment, though the
// tree compiler never sees the expression.
TEST_F(CompilerComponent, ScansTheFreeNamesOfTheCodeWithoutMakingIt) {
  const auto places = [](const sCons* names) {
    std::string text;
    for (const sAnyval* name : elements(names)) {
      text += std::string(as<sIdentifier>(name)->name()) + "@" +
              std::to_string(as<sIdentifier>(name)->_error) + " ";
    }
    return text;
  };
  const struct {
    const char* source;
    HRESULT answer;
  } cases[] = {
      {"(-RANGE_LOOP_PROTECT () ((-lambda (x2) (-mkListOfUV x2)) (-plus (-mult x1 1.0001) 1)))",
       S_OK},
      {"(-RAW_ERROR (-lambda (x) (-SYMBOLIC_EVAL (x a outer b))))", S_OK},
      {"(-sequence ((-localassign t (-plus a 1)) (-for k (-range 1 n) (-localassign t (f t k)))))",
       S_OK},
      {"(-let ((a b) (c a)) (-vectorize (-mult a c d)))", S_OK},
      {"(-sum_op i (-mult i y))", S_OK},
      {"7", S_OK},
      {"(f x -PLACEHOLDER)", S_FALSE},            // The source compiler's error.
      {"((-lambda (x) (-plus x w)) 1 2)", S_OK},  // The tree compiler's errors keep them.
      {"(g (-lambda (.. y) y) z)", S_OK},
  };
  for (const auto& [text, answer] : cases) {
    sAnyval* source = read(text);
    sCons* names = as<sList>(read("(stale)"))->_list;
    sAnyval* inputs[] = {nullptr, source};
    sAnyval* code = nullptr;
    ASSERT_EQ(compiler.Eval(&context, 2, inputs, &code), S_OK);
    EXPECT_EQ(compiler.FreeNames(&context, source, &names), answer) << text;
    EXPECT_EQ(places(names), places(as<sLambda>(code)->_bvs)) << text;
  }
  sCons* names = nullptr;
  EXPECT_EQ(compiler.FreeNames(&context, nullptr, &names), E_INVALIDARG);
}

TEST_F(CompilerComponent, ACompilationInsideAnotherSharesNothingWithIt) {
  std::string inner;
  on_lookup = [&](std::string_view name) {
    if (name == "outer-s-") inner = parameters(compiled(read("(x y)")));
    return nullptr;
  };
  sLambda* code = compiled(read("(-RAW_ERROR (-lambda (x) (-SYMBOLIC_EVAL (x a outer b))))"));
  EXPECT_EQ(inner, "(y x-f-)");
  EXPECT_EQ(parameters(code), "(b-s--re- outer-s--re- a-s--re-)");
}

TEST_F(CompilerComponent, NestingBeyondTheMachineStackIsAnError) {
  for (sAnyval* head : {read("f"), read("-LTHAN"), read("-while")}) {
    sAnyval* source = sComplexOne;
    for (int depth = 0; depth < 1'000'000; ++depth) {
      source = aList::mk(gc(), make_chain(gc(), {head, source, sComplexOne}));
    }
    EXPECT_EQ(show(run(compiled(source))), "error: stack overflow") << show(head);
  }
}

TEST_F(CompilerComponent, AFrameHoldsNoMoreVariablesThanAnOperandCanName) {
  const auto function_of = [&](int count) {
    ChainBuilder names(gc());
    for (int i = 0; i < count; ++i) names.append(aIdentifier::mk(gc(), "x" + std::to_string(i)));
    sAnyval* source =
        aList::mk(gc(), make_chain(gc(), {lambda_sUnIdent, names.list(), read("x0")}));
    return show(run(compiled(source)));
  };
  EXPECT_EQ(function_of(Operand::kSlotLimit - 8), "<function>");
  EXPECT_EQ(function_of(Operand::kSlotLimit), "error: too many variables");
}

std::string repeated(std::string_view text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

TEST(Limits, AFrameHasOnlySoManySlots) {
  const auto live_at_once = [](int count) {
    return evaluate("(rows (-mkMatrix " + std::to_string(count) + " 1" +
                    repeated(" (rnd 1)", count) + "))");
  };
  EXPECT_EQ(live_at_once(10000), "10000");
  EXPECT_EQ(live_at_once(33000), "error: too many variables");
}

TEST(Limits, DeepNestingGivesAValueOrStackOverflow) {
  const auto nested = [](std::string_view open, int depth) {
    return evaluate(repeated(open, depth) + "five" + repeated(")", depth));
  };
  EXPECT_EQ(nested("(-plus 1 ", 500), "505");
  EXPECT_EQ(nested("(-AND 1 ", 100), "1");
  EXPECT_EQ(evaluate(repeated("(-sequence (zero (-while ", 60) + "zero" + repeated(" 1)))", 60)),
            "0");
  for (const char* open : {"(-NEG ", "(-lambda (x) ", "(-onerror 0 ", "(if zero 0 "}) {
    const std::string result = nested(open, 9000);
    EXPECT_TRUE(result == "5" || result == "<function>" || result == "error: stack overflow")
        << result;
  }
}

TEST(Sums, ComputeTheirFirstValueOnce) {
  expect_results({{"(-sum_op (-range (-EQUALS k (note 2)) (note 4)) k)", "9 | 2 4"}});
  EXPECT_EQ(
      evaluate(repeated("(-sum_op (-range (-EQUALS k ", 40) + "five" + repeated(") 5) k)", 40)),
      "5");
}

TEST(CallBack, CompilesInTheEnvironmentThatItIsGiven) {
  expect_results({
      {"((Compile10 (-mkEnv (-mkList (-mkList (-COMPILE_LITERAL x) five))) (-COMPILE_LITERAL x)))",
       "5"},
      {"((Compile10 0 (-COMPILE_LITERAL len)))", "3 m"},
      {"((Compile10 1 (-COMPILE_LITERAL len)) 7)", "7"},  // There is no alternate environment.
      {"((Compile10 0 (-COMPILE_LITERAL (if 1))))", "error: too few arguments"},
  });
}

TEST(OutsideNames, ALoopGoesOnFromTheirValue) {
  expect_results({
      {"(-for i (-range 1 3) (-localassign five (-plus five 1)))", "8"},
      {"(-sequence ((-while (-GTHAN five 2) (-localassign five (-sub five 1))) five))", "2"},
      {"(-sequence ((-for i (-range 1 2) (-localassign (-SUBSCRIPT v (i)) (-SUBSCRIPT v (0)))) v))",
       "[1; 1; 1]"},
      {"(-sequence ((-for i (-range 1 2) (-localassign m (-mult m 2)))))", "4 m"},
  });
}

}  // namespace
}  // namespace rekon::test
