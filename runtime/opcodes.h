// The operations of the byte code. The operands' encoding is in interfaces/instruction.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "interfaces/instruction.h"

namespace rekon {

// X(enumerator, number, name, whether operand 1 is a jump target)
// clang-format off
#define REKON_OPCODES(X)                                                                          \
  /* Calls of the built-in in operand 3, by the number of arguments. */                           \
  X(kCallFixed0,       0, "call_fixed0",      false)                                              \
  X(kCallFixed1,       1, "call_fixed1",      false)                                              \
  X(kCallFixed2,       2, "call_fixed2",      false)                                              \
  X(kCallFixedN,       3, "call_fixed_n",     false)                                              \
  X(kCallVar0,         4, "call_var0",        false)                                              \
  X(kCallVar1,         5, "call_var1",        false)                                              \
  X(kCallVar2,         6, "call_var2",        false)                                              \
  X(kCallVarN,         7, "call_var_n",       false)                                              \
  X(kApply,            8, "apply",            false) /* arguments, -, function */                 \
  X(kApplyVectorized,  9, "apply_vectorized", false) /* the same, element by element */           \
  X(kEval,            10, "eval",             false) /* value tree */                             \
  X(kEvalVectorized,  11, "eval_vectorized",  false)                                              \
  X(kValueOf,         13, "ValueOf",          false) /* value with unit */                        \
  X(kExtractUnit,     14, "ExtractUnit",      false) /* value with unit */                        \
  X(kQuote,           15, "quote",            false) /* value, taken as it stands */              \
  X(kLoad,            16, "load",             false) /* value */                                  \
  X(kLoadShared,      17, "load_shared",      false) /* value; a matrix gains a sharer */         \
  X(kBranchIf,        18, "branch_if",        true)  /* target, condition */                      \
  X(kBranchIfNot,     19, "branch_if_not",    true)  /* target, condition */                      \
  X(kBranchElse,      20, "branch_else",      true)  /* the same; stores nothing if it jumps */   \
  X(kBranchIfEmpty,   21, "branch_if_empty",  true)  /* reserved */                               \
  X(kBranch,          22, "branch",           true)  /* target, [value to store] */               \
  X(kIterate,         23, "iterate",          true)  /* target while values last, iterator */     \
  X(kIterator,        24, "iterator",         false) /* value, [it must be a range] */            \
  X(kSetTrap,         25, "set_trap",         true)  /* handler */                                \
  X(kClearTrap,       26, "clr_trap",         true)  /* target */                                 \
  /* Calls of the built-in in operand 3 that the interpreter does itself on plain numbers. */     \
  X(kPlus,            27, "plus",             false)                                              \
  X(kSub,             28, "sub",              false)                                              \
  X(kMult,            29, "mult",             false)                                              \
  X(kDiv,             30, "div",              false)                                              \
  X(kPower,           31, "better_POWER",     false)                                              \
  X(kMkUnitedValue,   32, "mkUnitedValue",    false) /* unit, value */                            \
  X(kFinalIterand,    33, "final_iterand",    false) /* iterator */                               \
  X(kAref,            34, "aref",             false) /* matrix, row, [column] */                  \
  X(kFirstOf,         35, "FirstOf",          false) /* iterator */                               \
  X(kReturn,          36, "return",           false) /* value */                                  \
  X(kApplySymbolic,   37, "apply_symbolic",   false) /* as apply */                               \
  X(kSetOrigin,       38, "set_origin",       false) /* origin */                                 \
  /* Calls that compute a unit. In values-only mode they answer "dimensionless" at once. */       \
  X(kUnitsVar1,       39, "units_var1",       false)                                              \
  X(kUnitsVar2,       40, "units_var2",       false)                                              \
  X(kUnitsVarN,       41, "units_var_n",      false)                                              \
  X(kUnitsFixedN,     42, "units_fixed_n",    false)                                              \
  X(kUnitsFixed1,     43, "units_fixed1",     false)                                              \
  X(kUnitsFixed2,     44, "units_fixed2",     false)                                              \
  X(kDimless1,        45, "Dimless1",         false) /* unit, [say "incompatible units"] */
// clang-format on

enum class Opcode : int {
#define REKON_ENUMERATOR(enumerator, number, name, jumps) enumerator = number,
  REKON_OPCODES(REKON_ENUMERATOR)
#undef REKON_ENUMERATOR
};

inline constexpr int kOpcodeLimit = static_cast<int>(Opcode::kDimless1) + 1;

struct OpcodeTraits {
  std::string_view name = "unknown";
  bool jumps = false;
};

constexpr OpcodeTraits TraitsOf(Opcode opcode) {
  switch (opcode) {
#define REKON_TRAITS(enumerator, number, name, jumps) \
  case Opcode::enumerator:                            \
    return {name, jumps};
    REKON_OPCODES(REKON_TRAITS)
#undef REKON_TRAITS
  }
  return {};
}

// Whether operand 1 is a jump target: the one trait that loops over code ask of every instruction,
// which a test of one bit answers.
constexpr bool Jumps(Opcode opcode) {
#define REKON_JUMP_BIT(enumerator, number, name, jumps) | (jumps ? std::uint64_t{1} << number : 0)
  constexpr std::uint64_t kJumping = 0 REKON_OPCODES(REKON_JUMP_BIT);
#undef REKON_JUMP_BIT
  static_assert(kOpcodeLimit <= 64);
  const auto number = static_cast<unsigned>(opcode);
  return number < 64 && (kJumping >> number & 1) != 0;
}

inline Opcode OpcodeOf(const sOpCode& instruction) { return Opcode{instruction.iparam2}; }

// Whether the instruction is a call that does nothing but run the built-in in operand 3.
constexpr bool IsPlainCall(Opcode opcode) {
  return opcode >= Opcode::kCallFixed0 && opcode <= Opcode::kCallVarN;
}

constexpr bool IsUnitCall(Opcode opcode) {
  return opcode >= Opcode::kUnitsVar1 && opcode <= Opcode::kUnitsFixed2;
}

constexpr bool IsApply(Opcode opcode) {
  return opcode == Opcode::kApply || opcode == Opcode::kApplyVectorized ||
         opcode == Opcode::kApplySymbolic;
}

// What the engine library's OpCodeName answers, whatever the instruction.
inline constexpr char kOpCodeName[] = "ApplyNormalOp";

}  // namespace rekon
