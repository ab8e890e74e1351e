/*
 * Defines one global node for each row of REKON_OPERATORS, finds some of them by name and fetches
 * their function records on demand.
 */
#include "compiler/tree/operators.h"

#include <unordered_map>

#include "compiler/tree/compilation.h"

namespace rekon {

#define REKON_DEFINE_OPERATOR(name, external_name, opcode, flags, signature, in_lookup) \
  constinit asn_operator asn_op_##name{{}, signature, flags, external_name, opcode, nullptr};
REKON_OPERATORS(REKON_DEFINE_OPERATOR)
#undef REKON_DEFINE_OPERATOR

asn_operator* FindOperatorBySymbolName(std::string_view name) {
  // The table is built on the first call. A name that two rows share, such as -VDimless, leads to
  // the row that sets in_lookup.
  static const auto kByName = [] {
    std::unordered_map<std::string_view, asn_operator*> table;
#define REKON_ENTER_OPERATOR(name, external_name, opcode, flags, signature, in_lookup) \
  if (in_lookup) table.emplace(external_name, &asn_op_##name);
    REKON_OPERATORS(REKON_ENTER_OPERATOR)
#undef REKON_ENTER_OPERATOR
    return table;
  }();
  const auto found = kByName.find(name);
  return found != kByName.end() ? found->second : nullptr;
}

sFunction* FunctionValue(asn_function& function) {
  // A failed search leaves the record null, so the next call searches again.
  if (function.record == nullptr) function.record = FindBuiltInFunction(function.external_name);
  return function.record;
}

}  // namespace rekon
