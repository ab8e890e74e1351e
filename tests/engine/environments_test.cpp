#include "engine/environments.h"

#include <gtest/gtest.h>

#include "engine/action_chain_table.h"
#include "engine/built_in_env.h"
#include "engine/marks.h"
#include "platform/com/activation.h"
#include "platform/com/com_object.h"
#include "platform/values/table_env.h"
#include "support/sexp.h"
#include "tests/fixtures/fixtures.h"

namespace rekon {
namespace {

using test::gc;

Environment* table(const char* entries) {
  return make_table_env(gc(), as<sList>(test::read(entries))->_list)->environment;
}

std::string answer(Environment* env, const char* name) {
  sAnyval* value = env->lookup(name);
  return value != nullptr ? test::show(value) : "nothing";
}

TEST(Environments, EachAnswersByItsRule) {
  static constexpr std::string_view kAllowed[] = {"b"};
  Environment* plain = table(R"(((a 0) (a 1) ("b" 2) (3 4) (c) d (_FONT_1_b 5)))");
  sAnyval* range = aRange::mk(gc(), test::read("1"), test::read("2"), test::read("3"));
  sAnyval* entries = sexp_build(gc(), "((i %a) (n 3))", range);
  Environment* no_ranges = make_filtering_env(
      gc(), make_table_env(gc(), as<sList>(entries)->_list)->environment, FilterOutRanges);
  Environment* fonts = make_font_stripping_env(gc(), plain);
  Environment* chain = make_env_chain(gc(), plain, table("((a 9))"));
  Environment* restricted = make_restricted_env(gc(), kAllowed, plain);
  const struct {
    Environment* env;
    const char *name, *expected;
  } cases[] = {
      {plain, "a", "1"},
      {plain, "b", "2"},
      {plain, "3", "nothing"},
      {plain, "c", "nothing"},
      {chain, "a", "9"},
      {chain, "b", "2"},
      {fonts, "_FONT_12_a", "1"},
      {fonts, "_FONT_1_b", "5"},
      {fonts, "_FONT__a", "nothing"},
      {restricted, "a", "nothing"},
      {restricted, "b", "2"},
      {no_ranges, "i", "nothing"},
      {no_ranges, "n", "3"},
      {make_unmangling_env(gc(), plain), "a-f-", "1"},
      {make_symbolic_env(gc()), "x-s--f-", "x"},
      {make_symbolic_env(gc()), "x", "nothing"},
  };
  for (const auto& [env, name, expected] : cases) EXPECT_EQ(answer(env, name), expected) << name;
}

// The built-ins answer as the chain of small environments would: what is built in, then the same
// without a font prefix, then the symbolic names.
TEST(Environments, TheBuiltInsAnswerAsTheirChainWould) {
  ActionChainTable sheet(gc());
  Position* const anchor = nullptr;  // Nothing is defined down to it.
  Environment* built_in = table(R"(((a 1) (b 2) (b-f- 3) (_FONT_1_c 4) (x-s- 5)))");
  Environment* symbolic = make_symbolic_env(gc());
  Environment* fused = make_built_ins_env(gc(), &sheet, &anchor, built_in, symbolic);
  Environment* chain = make_env_chain(gc(), symbolic, make_font_stripping_env(gc(), built_in));
  for (const char* name :
       {"a", "a-f-", "b", "b-f-", "_FONT_1_a", "_FONT_12_b-f-", "_FONT_1_c", "_FONT_2_c",
        "_FONT__a", "x-s-", "y-s-", "y-s--f-", "_FONT_1_y-s-", "zz", ""}) {
    EXPECT_EQ(answer(fused, name), answer(chain, name)) << name;
  }
  EXPECT_EQ(answer(fused, "_FONT_3_b-f-"), "3");
  EXPECT_EQ(answer(fused, "y-s-"), "y");
}

// The marks come off in the reverse of the order in which they are put on, each once, and only
// where the whole mark ends the name.
TEST(Environments, NamesAreLookedUpWithoutTheirMarks) {
  const struct {
    const char *name, *looked_up, *defined;
  } cases[] = {
      {"a", "a", "a"},
      {"a-r-", "a", "a-r-"},
      {"a-rf-", "a", "a-rf-"},
      {"a-re-", "a", "a-re-"},
      {"a-md-", "a", "a-md-"},
      {"a-f-", "a-f-", "a"},
      {"a-f--rf--re--md-", "a-f-", "a-f--rf--re--md-"},
      {"a-r--r-", "a-r-", "a-r--r-"},
      {"a-re--rf-", "a-re-", "a-re--rf-"},
      {"-r-", "", "-r-"},
      {"-f-", "-f-", ""},
      {"r-", "r-", "r-"},
      {"f-", "f-", "f-"},
      {"a-rr-", "a-rr-", "a-rr-"},
      {"a-g-", "a-g-", "a-g-"},
      {"a-F-", "a-F-", "a-F-"},
  };
  for (const auto& [name, looked_up, defined] : cases) {
    EXPECT_EQ(looked_up_name(aIdentifier::mk(gc(), name)), looked_up) << name;
    EXPECT_EQ(defined_name(name), defined) << name;
  }
}

// A table of many rows is searched another way than one of a few, by the same rule.
TEST(Environments, ATableOfManyRowsAnswersByTheSameRule) {
  std::string entries = "(";
  for (char name = 'b'; name <= 'w'; ++name) entries += std::string("(") + name + " 0) ";
  Environment* many = table((entries + "(k 1) (\"m\" 2) (m 3))").c_str());
  const std::pair<const char*, const char*> cases[] = {
      {"b", "0"},       {"w", "0"},       {"k", "1"},        {"m", "3"},
      {"a", "nothing"}, {"z", "nothing"}, {"kk", "nothing"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(answer(many, name), expected) << name;
}

// Knows every name that ends in a small letter. All but "abs" take a hidden argument.
struct Functions final : ComObject<IFunctionManager> {
  HRESULT LoadAllFunctions() override { return S_OK; }
  HRESULT LookupN(const char* name, const sUfxFuncInfo** out) override {
    info._hidden_args = name == std::string_view("abs") ? nullptr : &hidden;
    *out = &info;
    return std::islower(std::string_view(name).back()) ? S_OK : S_FALSE;
  }

  sCons hidden{};
  sUfxFuncInfo info{};
};

TEST(Environments, BuiltInsAreUnitsOfTheCurrentSystemAndThenFunctions) {
  Functions functions;
  const auto units = create_instance<ICoreUnits>(kUnitsProgID);
  int system = SI_SYSTEM;
  Environment* env = make_builtin_env(gc(), &functions, units.get(), &system);
  const std::pair<const char*, const char*> cases[] = {
      {"km", "1000 m"},          {"km-f-", "<function>"},   {"unknown1", "nothing"},
      {"abs", "<function>"},     {"abs-s-", "nothing"},     {"root-s--f-", "<function>"},
      {"Rkadapt", "<function>"}, {"Rkadapt-s-", "nothing"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(answer(env, name), expected) << name;
  system = NO_UNITS;
  EXPECT_EQ(answer(env, "km"), "<function>");
  // Found as a function where it is no unit, the name is still a unit where it is one.
  system = SI_SYSTEM;
  EXPECT_EQ(answer(env, "km"), "1000 m");
  system = NO_UNITS;
  EXPECT_EQ(answer(env, "km"), "<function>");
}

}  // namespace
}  // namespace rekon
