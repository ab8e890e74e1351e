// Chains of comparisons, and the logical "and" and "or".
#include <algorithm>

#include "compiler/source/source_compiler.h"
#include "platform/values/machine_stack.h"

namespace rekon {
namespace {

constexpr std::string_view kComparisons[] = {lthan_STRING, Lteq_STRING,   gthan_STRING,
                                             Gteq_STRING,  Equals_STRING, notequals_STRING};
constexpr bool is_comparison_initial(char letter) {
  return letter == 'E' || letter == 'G' || letter == 'L' || letter == 'N';
}
static_assert(std::ranges::all_of(kComparisons, [](std::string_view name) {
  return name.size() >= 2 && name[0] == '-' && is_comparison_initial(name[1]);
}));

// Every list that is compiled is asked this, and most are calls of other functions. The name of a
// comparison is "-" and a capital E, G, L or N, which tells most others apart by two letters.
bool is_comparison(const sAnyval* value) {
  const auto* list = as<sList>(value);
  if (list == nullptr || list->_list == nullptr) return false;
  const auto* op = as<sIdentifier>(list->_list->_hd);
  if (op == nullptr) return false;
  const std::string_view name = op->name();
  if (name.size() < 2 || name[0] != '-' || !is_comparison_initial(name[1])) return false;
  return list_length(list->_list) == 3 &&
         std::ranges::find(kComparisons, name) != std::end(kComparisons);
}

// Lays out the operators and operands in their written order, however they are nested.
void flatten(IovAllocator* alloc, sAnyval* value, ChainBuilder& operators, ChainBuilder& operands) {
  if (!is_comparison(value)) {
    operands.append(value);
    return;
  }
  check_machine_stack();
  const sCons* cells = as<sList>(value)->_list;
  flatten(alloc, list_nth(cells, 1), operators, operands);
  operators.append(aEvalLiteral::mk(alloc, cells->_hd));
  flatten(alloc, list_nth(cells, 2), operators, operands);
}

}  // namespace

// Answers `list` itself unless it is a comparison directly around another.
sList* SourceCompiler::RewriteComparisonChain(sList* list) const {
  if (!is_comparison(list)) return list;
  if (!is_comparison(list_nth(list->_list, 1)) && !is_comparison(list_nth(list->_list, 2)))
    return list;

  ChainBuilder operators(alloc_);
  ChainBuilder operands(alloc_);
  flatten(alloc_, list, operators.append(mkList_sUnIdent), operands);
  return ChainBuilder(alloc_)
      .append(EvalBoolSequence_sUnIdent)
      .append(ListAt(0, numeric_eval_sUnIdent, operators.list(list->_error)))
      .append_all(operands.cells())
      .list(list->_error);
}

// The `lazy` operator gets its second operand inside a lambda, so that it can leave it uncomputed.
sAnyval* SourceCompiler::CompileAndOr(const Form& form, sIdentifier* lazy,
                                      sIdentifier* element_wise) {
  const LocationTag at = form.location;
  if (state_.vectorized) return Compile(ListAt(at, element_wise, form[0], form[1]));
  sList* parameters = ListAt(at, aIdentifier::mk(alloc_, "-foobarvar", at));
  return Compile(ListAt(at, lazy, form[0], ListAt(at, lambda_sUnIdent, parameters, form[1])));
}

}  // namespace rekon
