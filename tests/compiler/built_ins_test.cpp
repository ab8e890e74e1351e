// What the compiler must know of the built-in functions: that each one that compiled code calls by
// name exists, which operator a function record stands for, and which calls have effects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "compiler/source/function_lookup.h"
#include "compiler/tree/operators.h"
#include "platform/values/names.h"
#include "tests/compiler/harness.h"

namespace rekon::test {
namespace {

TEST(BuiltIns, EveryNameThatCodeCallsIsAFunction) {
  std::vector<std::string_view> names;
#define REKON_NAME_WITHOUT_OPCODE(name, external_name, opcode, ...) \
  if (opcode == 0) names.push_back(external_name);
  REKON_OPERATORS(REKON_NAME_WITHOUT_OPCODE)
#undef REKON_NAME_WITHOUT_OPCODE
  // The subscript operators have instructions, but may be called by name too; the others are the
  // translator's macros and the names that the first stage builds into its output.
  names.insert(names.end(),
               {"-aref1",      "-aref2",       "-range_sum",     "-range_product",
                sum_op_STRING, prod_op_STRING, originate_STRING, EvalBoolSequence_STRING,
                and_op_STRING, or_op_STRING,   and_func_STRING,  or_func_STRING,
                mkPair_STRING, "-DoPlot",      lthan_STRING,     Lteq_STRING,
                gthan_STRING,  Gteq_STRING,    Equals_STRING,    notequals_STRING});
  for (const std::string_view name : names) {
    const sUfxFuncInfo* descriptor = nullptr;
    LookupBuiltInFunction(nullptr, std::string(name).c_str(), &descriptor);
    EXPECT_NE(descriptor, nullptr) << name;
  }
}

TEST(BuiltIns, AFunctionRecordBecomesTheOperatorOfItsName) {
  EXPECT_EQ(FindOperatorBySymbolName("-VDimless"), &asn_op_Dimless);
  EXPECT_EQ(FindOperatorBySymbolName("-DimsLikePower"), &asn_op_uvDimsLikePower);
  EXPECT_EQ(FindOperatorBySymbolName("-uvDimsLikeRoot"), &asn_op_uvDimsLikeRoot);
  EXPECT_EQ(FindOperatorBySymbolName("-DimsLikeRoot"), nullptr);
  EXPECT_EQ(FindOperatorBySymbolName("iterate"), nullptr);
}

// Each call of the clock has a result of its own.
TEST(BuiltIns, ACallOfTheClockIsNeitherDroppedNorSharedNorMoved) {
  using testing::Contains;
  EXPECT_THAT(listing("(-sequence ((time 0) 1))").all, Contains("time"));
  EXPECT_THAT(listing("(-plus (time 0) (time 0))").all, Contains("time").Times(2));
  EXPECT_THAT(listing("(-for k (-range 1 9) (time 0))").in_loops, Contains("time"));
}

}  // namespace
}  // namespace rekon::test
