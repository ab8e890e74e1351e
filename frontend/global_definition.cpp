#include "frontend/global_definition.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "frontend/syntax.h"
#include "platform/values/forms.h"
#include "platform/values/machine_stack.h"
#include "support/list.h"

namespace rekon {
namespace {

// Puts the names that `lhs` defines in front of `names`, the last target first.
sCons* definedNames(IovAllocator* alloc, sAnyval* lhs, sCons* names) {
  check_machine_stack();
  if (const auto matrix = MatrixForm::of(lhs)) {
    std::int64_t count = std::max(valueToInt(matrix->rows), 0);
    count *= valueToInt(matrix->columns);
    for (const sCons* cell = matrix->cells; cell && count > 0; cell = cell->_tl, --count) {
      names = definedNames(alloc, cell->_hd, names);
    }
    return names;
  }
  if (const auto parts = elementsOf<3>(lhs)) {
    const auto [head, array, indices] = *parts;
    if (is_named(head, subscript_STRING) && is<sList>(indices)) lhs = array;
  }
  return is<sIdentifier>(lhs) ? Cons::mk(alloc, lhs, names) : names;
}

// A name keeps its temporary for good, so that a global array can be defined piece by piece.
sAnyval* makeTemporaryName(IovAllocator* alloc, const sAnyval* identifier) {
  static std::map<std::string, std::size_t> numbers;
  const std::string name(as<sIdentifier>(identifier)->name());
  const std::size_t number = numbers.try_emplace(name, numbers.size()).first->second;
  return aIdentifier::mk(alloc, "-pp-glob-temp-" + std::to_string(number));
}

class Renamer final : public CAnyvalProcessor {
 public:
  Renamer(IovAllocator* alloc, const NameSet& names) : CAnyvalProcessor(alloc), names_(names) {}

 private:
  sAnyval* processNode(sAnyval* value) override {
    const auto* identifier = as<sIdentifier>(value);
    if (identifier == nullptr || !names_.contains(identifier->name())) return nullptr;
    return makeTemporaryName(alloc_, identifier);
  }

  const NameSet& names_;
};

// `form` with each of `names` replaced by its temporary; `form` itself when it holds none.
sAnyval* renameIdentifiers(IovAllocator* alloc, sAnyval* form, const NameSet& names) {
  return Renamer(alloc, names).process(form);
}

srkComputeRequest* definitionOf(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs) {
  return rkComputeRequest::mk(alloc, Defn::mk(alloc, lhs, rhs), false);
}

// Gives each target the value of its source, a range included. Two matrix forms are paired off
// without a matrix being made, so the values need not share a unit.
srkComputeRequest* copyDefinition(IovAllocator* alloc, sCons* targets, const sCons* sources) {
  sCons* values = list_map(alloc, sources, [alloc](sAnyval* source) {
    return sexp_build(alloc, "(-RANGE_LOOP_PROTECT %a)", source);
  });
  const int count = list_length(targets);
  const auto side = [&](sCons* cells) {
    if (count == 1) return cells->_hd;
    return sexp_build(alloc, "(-mkMatrix %a 1 ^%c)", make_number(alloc, count), cells);
  };
  return definitionOf(alloc, side(targets), side(values));
}

}  // namespace

GlobalRequests rewriteGlobal(IovAllocator* alloc, const sDefn* definition) {
  sAnyval* lhs = definition->_lhs;
  sAnyval* rhs = definition->_source_value;
  NameSet defined;
  sCons* names = uniqueIdentifiers(alloc, definedNames(alloc, lhs, nullptr), defined);
  sCons* temporaries =
      list_map(alloc, names, [alloc](sAnyval* name) { return makeTemporaryName(alloc, name); });
  srkComputeRequest* restore = copyDefinition(alloc, names, temporaries);

  // The engine knows a recursive function, or an array that reads itself, by the name on both
  // sides. Such a definition is made as it was written, and the temporaries are the copy.
  if (renameIdentifiers(alloc, rhs, defined) != rhs) {
    return {definitionOf(alloc, lhs, rhs), copyDefinition(alloc, temporaries, names), restore};
  }
  return {definitionOf(alloc, renameIdentifiers(alloc, lhs, defined), rhs), restore, restore};
}

}  // namespace rekon
