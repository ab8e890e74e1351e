/*
 * Checks how calls, operands and labels become instructions, by comparing opcodes, places or the
 * text that Disassemble gives back. No evaluator runs here: code is emitted or assembled and then
 * inspected as data. An error found while emitting comes back as a value, so it is shown and
 * compared like a result.
 */
#include "runtime/emitter.h"

#include "platform/values/names.h"
#include "runtime/disassembler.h"
#include "tests/runtime/samples.h"

namespace rekon::test {
namespace {

TEST(Emitter, SelectsTheOpcodeOfAnApplication) {
  enum Flag { kVariadic = 1, kVectorize = 2, kSymbolic = 4, kUnknown = 8, kUnitCall = 16 };
  const struct {
    const char* name;
    int n, flags, opcode;
  } rows[] = {
      {"-plus", 2, 0, 27},
      {"-plus", 2, kVectorize, 9},
      {"-plus", 2, kSymbolic, 37},
      {"-ValueOf", 1, kVectorize, 13},
      {"-mkUnitedValue", 2, kUnitCall, 32},
      {"f", 0, 0, 0},
      {"f", 2, kVariadic, 6},
      {"f", 63, kVariadic, 7},
      {"f", 64, kVariadic, 8},
      {"f", 1, kUnknown, 10},
      {"f", 1, kUnknown | kVectorize, 11},
      {"f", 1, kUnitCall | kVariadic, 39},
      {"f", 99, kUnitCall | kVariadic, 41},
      {"f", 2, kUnitCall, 44},
      {"f", 3, kUnitCall, 42},
  };
  // kUnknown is handed over inverted, so a row without that bit passes true. For a variadic call
  // the count alone can change the opcode: 2 gives 6, 63 gives 7 and 64 gives 8.
  for (const auto& [name, n, flags, opcode] : rows) {
    EXPECT_EQ(SelectApplyOpcode(n, flags & kVariadic, flags & kVectorize, flags & kSymbolic,
                                !(flags & kUnknown), native(name, n, {}), flags & kUnitCall),
              Opcode{opcode})
        << name << ' ' << n << ' ' << flags;
  }
}

TEST(Emitter, EncodesOperandsAndResolvesLabels) {
  // Labels take no position of their own: @top stands for instruction 0 and @end for 6, the one
  // that follows it.
  auto& code = *as<sAnyvalVec>(assemble(R"((fn 1 3
      @top ($2^0 -plus $1 $2^1)  ($3 quote $1)  (_ branch_if @end $2)  (_ aref 1 2 3 $3)
      ($3 load (fn 0 0 (_ return 2i)))  (_ branch @top)  @end ($1^2 apply $3 $1 $2 7)))")
                                   ->_body);
  EXPECT_EQ(Disassemble(code),
            "0: $2 = plus $1 $2^1\n"
            "1: $3 = quote $1^0\n"
            "2: branch_if @6 $2\n"
            "3: aref ( 1 2 3 $3 )\n"
            "4: $3 = load <lambda>\n"
            "    0: return 0+2i\n"
            "5: branch @0\n"
            "6: $1^2 = apply $3 $1 $2 7\n");
  EXPECT_EQ(code.elements()[0].integer(), 3);
}

// A position as large as a slot number can be is still a position, not the address of a value.
TEST(Emitter, ShowsAFarJumpByItsPosition) {
  // The label gets its number by hand, so a single jump can point to 40000 without that many
  // instructions around it.
  sComplex* label = MakeLabelNumber(gc());
  SetLabelNumber(label, 40000);
  sAnyval* jump = EmitOpcode(gc(), Opcode::kBranch, make_chain(gc(), {label}), {}, 0);
  EXPECT_EQ(Disassemble(*AssembleCodeVector(gc(), make_chain(gc(), {jump}))), "0: branch @40000\n");
}

TEST(Emitter, RefersToAValueByItsKind) {
  const auto opcode = [](Operand value) { return OpcodeOf(*EmitValueRef(gc(), value, {}, 0)); };
  EXPECT_EQ(opcode(number(1)), Opcode::kQuote);
  EXPECT_EQ(opcode(read("..")), Opcode::kQuote);
  EXPECT_EQ(opcode(read("x")), Opcode::kLoad);
  EXPECT_EQ(opcode(Operand(2)), Opcode::kLoad);
  EXPECT_EQ(opcode(read("(1 2)")), Opcode::kEval);
}

TEST(Emitter, AWrongArgumentCountIsAnErrorAtTheCall) {
  // The callee takes two arguments and has an empty entry, since the count is judged during
  // emission. The 9 is the place of the call, which the error must carry.
  const auto call = [](Values arguments) {
    return EmitApply(gc(), native("f", 2, {}), make_chain(gc(), arguments), {}, 9);
  };
  sAnyval* one = sComplexOne;
  EXPECT_EQ(show(call({one})), "error: too few arguments");
  EXPECT_EQ(show(call({one, one, one})), "error: too many arguments");
  EXPECT_EQ(places(call({})), std::vector{9});
}

}  // namespace
}  // namespace rekon::test
