/*
 * Builds shared signature records as compile-time constants, so they are ready before any table of
 * rows is set up during start-up. The records point into lists of argument types, which in turn
 * point into one array of types, and callers receive pointers to them that stay valid throughout.
 */
#include "platform/functions/signatures.h"

#include <array>

namespace rekon {
namespace {

// One more than the largest arity, because arity 0 has an entry too.
constexpr std::size_t kArities = UfxEntry::kMaxFixedArity + 1;
constexpr sovType kAny{Any, 0};

template <class Make>
constexpr auto by_arity(Make make) {
  std::array<decltype(make(0)), kArities> table{};
  for (int arity = 0; arity < static_cast<int>(kArities); ++arity) table[arity] = make(arity);
  return table;
}

constexpr auto kAnys = by_arity([](int) { return kAny; });
// The lists differ only in length: the one for arity 2 reads the first two entries of kAnys.
constexpr auto kArguments = by_arity([](int arity) { return sTypelist{arity, kAnys.data()}; });
constexpr auto kFixed = by_arity([](int arity) {
  return sFunctionInfo{&kArguments[0], &kArguments[arity], kAny, 0};
});
constexpr sFunctionInfo kVariadic{&kArguments[0], &kArguments[0], kAny, 1};
constexpr sFunctionInfo kTwoToMatrix{&kArguments[0], &kArguments[2], {Mat, 0}, 0};

}  // namespace

const sFunctionInfo* fixed_signature(std::size_t arity) { return &kFixed.at(arity); }

const sFunctionInfo* const Variadic_to_Any = &kVariadic;
const sFunctionInfo* const Any_Any_to_Mat = &kTwoToMatrix;
const sFunctionInfo* const Any_Any_Any_Any_Any_to_Any = &kFixed[5];
const sFunctionInfo* const Any_Any_Any_Any_Any_Any_to_Any = &kFixed[6];
const sFunctionInfo* const Any_Any_Any_Any_Any_Any_Any_to_Any = &kFixed[7];
const sFunctionInfo* const Any_Any_Any_Any_Any_Any_Any_Any_to_Any = &kFixed[8];
const sFunctionInfo* const Any_Any_Any_Any_Any_Any_Any_Any_Any_to_Any = &kFixed[9];

}  // namespace rekon
