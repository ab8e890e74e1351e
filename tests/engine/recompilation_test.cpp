#include "engine/recompilation.h"

#include <string>
#include <vector>

#include "engine/built_in_env.h"
#include "engine/environments.h"
#include "interfaces/instruction.h"
#include "interfaces/units.h"
#include "platform/com/activation.h"
#include "platform/values/chains.h"
#include "platform/values/constructors.h"
#include "platform/values/shared.h"
#include "platform/values/table_env.h"
#include "runtime/disassembler.h"
#include "tests/engine/worksheet.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// In static storage, where the collector sees the environment. The worksheet brings the functions.
ActionContext context;
int unit_system = SI_SYSTEM;

class Recompilation : public Worksheet {
 protected:
  Recompilation() {
    context.alloc = gc();
    context.compiler = compiler.get();
    context.built_ins = make_builtin_env(gc(), functions.get(), nullptr, &unit_system);
  }
  ~Recompilation() override { context = {}; }

  // Parameters as the source compiler makes them: "name@place".
  static const sCons* parameters(const std::vector<std::string>& spelled) {
    ChainBuilder chain(gc());
    for (const std::string& text : spelled) {
      const auto at = text.find('@');
      chain.append(aIdentifier::mk(gc(), text.substr(0, at), std::stoi(text.substr(at + 1))));
    }
    return chain.cells();
  }

  ComPtr<IOvxComponent> compiler = CreateOvxComponent(CLSID_Compiler, gc());
};

bool same_operand(Operand a, Operand b) {
  if (a.word() == b.word()) return true;
  const sAnyval* x = a.value();
  const sAnyval* y = b.value();
  if (x == nullptr || y == nullptr || x->type != y->type) return false;
  if (const auto* f = as<sFunction>(x)) {
    return f->name() == as<sFunction>(y)->name() &&
           f->data.Execute == as<sFunction>(y)->data.Execute;
  }
  if (const auto* name = as<sIdentifier>(x)) {
    return name->name() == as<sIdentifier>(y)->name() &&
           name->_idtype == as<sIdentifier>(y)->_idtype;
  }
  // The operand words of a long call.
  const auto* list = as<sList>(x);
  if (list == nullptr) return false;
  const sCons* other = as<sList>(y)->_list;
  for (sAnyval* word : elements(list->_list)) {
    if (other == nullptr || !same_operand(word, other->_hd)) return false;
    other = other->_tl;
  }
  return other == nullptr;
}

// Everything that the run time reads of the code.
void expect_same_code(sAnyval* emitted, sAnyval* compiled) {
  auto* mine = as<sLambda>(emitted);
  auto* theirs = as<sLambda>(compiled);
  ASSERT_TRUE(mine != nullptr && theirs != nullptr);
  EXPECT_EQ(mine->_flags, theirs->_flags);
  EXPECT_EQ(mine->_size, theirs->_size);
  EXPECT_EQ(mine->_level, theirs->_level);
  EXPECT_EQ(mine->_arity, theirs->_arity);
  EXPECT_EQ(mine->_uncompiled_body, theirs->_uncompiled_body);
  EXPECT_EQ(mine->_local_vars, theirs->_local_vars);
  ASSERT_EQ(list_length(mine->_bvs), list_length(theirs->_bvs));
  for (const sCons *a = mine->_bvs, *b = theirs->_bvs; a != nullptr; a = a->_tl, b = b->_tl) {
    const auto* x = as<sIdentifier>(a->_hd);
    const auto* y = as<sIdentifier>(b->_hd);
    EXPECT_EQ(x->name(), y->name());
    EXPECT_EQ(x->_error, y->_error) << x->name();
    EXPECT_EQ(x->_idtype, y->_idtype) << x->name();
    EXPECT_EQ(x->_local.frame_offset, y->_local.frame_offset) << x->name();
    EXPECT_EQ(x->_local.chain_offset, y->_local.chain_offset) << x->name();
  }

  auto* code = as<sAnyvalVec>(mine->_body);
  auto* expected = as<sAnyvalVec>(theirs->_body);
  ASSERT_TRUE(code != nullptr && expected != nullptr);
  ASSERT_EQ(Disassemble(*code), Disassemble(*expected));
  ASSERT_EQ(code->count, expected->count);
  EXPECT_EQ(code->elements()[0], expected->elements()[0]);
  for (int k = 0; k < code->instruction_count(); ++k) {
    const sOpCode& x = code->instruction(k);
    const sOpCode& y = expected->instruction(k);
    EXPECT_EQ(x.type, y.type) << k;
    EXPECT_EQ(x.iparam1, y.iparam1) << k;
    EXPECT_EQ(x.iparam2, y.iparam2) << k;
    EXPECT_EQ(x.func.count, y.func.count) << k;
    if (is<sFunction>(y.Params[2].value())) {
      EXPECT_TRUE(x.subtype.entry == y.subtype.entry) << k;
    } else {
      EXPECT_EQ(x.subtype.operand_count, y.subtype.operand_count) << k;
    }
    for (int n = 0; n < 4; ++n)
      EXPECT_TRUE(same_operand(x.Params[n], y.Params[n])) << k << ":" << n;
  }
}

// Parameters x1-rf- to x`count`-rf-. A long call has its operands in a list, and the frame of the
// form has two slots for each parameter.
std::vector<std::string> many(int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k)
    names.push_back("x" + std::to_string(k) + "-rf-@" + std::to_string(k));
  return names;
}

TEST_F(Recompilation, IsEmittedAsTheCompilerMakesIt) {
  const std::vector<std::string> cases[] = {
      {"-plus-f--rf-@29"},
      {"-mult-f--rf-@36", "-plus-f--rf-@29", "-mkListOfUV-f--rf-@0"},
      {"g@4", "TOL-md-@0", "e-re-@12", "ORIGIN-r-@7", "-sqrt-s--f-@9"},
      {"Compile10-rf-@3", "-mkEnv-s-@5", "-plus-f-@2", "-sub-f--rf-@8"},
      many(70),
      many(Operand::kSlotLimit / 2 - 1),
  };
  sAnyval* expression = read("(-RANGE_LOOP_PROTECT () (-plus (-mult x1 1.0001) 1))");
  for (const auto& spelled : cases) {
    SCOPED_TRACE(spelled.front() + " and " + std::to_string(spelled.size() - 1) + " more");
    const sCons* given = parameters(spelled);
    expect_same_code(emit_recompilation(context, given, expression),
                     compile_recompilation(context, given, expression));
  }
}

// Where a parameter is also a function that the form may call, the compiler makes a constant of it;
// an expression that is not a list may mean more as an operand; and a frame may be too large.
TEST_F(Recompilation, IsLeftToTheCompilerWhereTheFormMeansMore) {
  const struct {
    std::vector<std::string> parameters;
    const char* expression;
  } cases[] = {
      {{"-mkList-f-@3"}, "(-mkList 1 2)"},
      {{"-plus-f-@2", "NotifyIntermediate-f-@5"}, "(-plus (NotifyIntermediate 1) 2)"},
      {{"Compile10@4"}, "(-plus Compile10 1)"},
      {{"g@1"}, "g"},
      // Names that the compiler gives a meaning of its own, short and long.
      {{"-NA@1"}, "(-plus -NA 1)"},
      {{"x-rf-@2", "..@1"}, "(-plus x 1)"},
      {{"-STATIC_ENV@3", "x-rf-@2"}, "(-plus x 1)"},
  };
  for (const auto& [spelled, text] : cases) {
    EXPECT_EQ(emit_recompilation(context, parameters(spelled), read(text)), nullptr) << text;
  }
  // The compiler's own error: the frame would be too large.
  const sCons* too_many = parameters(many(Operand::kSlotLimit / 2));
  EXPECT_EQ(emit_recompilation(context, too_many, read("(-plus x1 1)")), nullptr);
}

// Without running its code, the form gives the compilation the values that its code would.
TEST_F(Recompilation, HandsTheCompilationWhatItsCodeWould) {
  const auto evaluator = query<IOvxComponent>(server);
  context.evaluator = evaluator.get();
  sCons* values = as<sList>(read("((k 3) (two (2 3)) (r 0) (bad 0))"))->_list;
  as<sList>(values->_tl->_tl->_hd)->_list->_tl->_hd =
      aRange::mk(gc(), sComplexZero, sComplexOne, sComplexOne);
  as<sList>(values->_tl->_tl->_tl->_hd)->_list->_tl->_hd = aError::mk(gc(), "bad");
  Environment* env =
      make_env_chain(gc(), context.built_ins, make_table_env(gc(), values)->environment);

  const struct {
    std::vector<std::string> parameters;
    const char* expression;
  } cases[] = {
      {{"-mult-f--rf-@36", "-plus-f--rf-@29"},
       "(-RANGE_LOOP_PROTECT () (-plus (-mult x1 1.0001) 1))"},
      {{"-plus-f-@2", "k-rf-@4", "two-md-@6", "k-re-@8"}, "(-plus k (-plus two k))"},
      {{"k@1", "k-rf-@2"}, "(-mult k x)"},
  };
  for (const auto& [spelled, text] : cases) {
    SCOPED_TRACE(text);
    sAnyval* expression = read(text);
    const sCons* given = parameters(spelled);
    Environment* known = recompilation_env(context, given, expression, env);
    ASSERT_NE(known, nullptr);
    expect_same_code(context.compile(expression, known),
                     context.evaluate(emit_recompilation(context, given, expression), env));
  }
  // Where the code would fail or loop, it is left to run.
  for (const char* name : {"missing@1", "bad@1", "r-rf-@1", "r@1"}) {
    EXPECT_EQ(
        recompilation_env(context, parameters({"-plus-f-@2", name}), read("(-plus r 1)"), env),
        nullptr)
        << name;
  }
}

}  // namespace
}  // namespace rekon::test
