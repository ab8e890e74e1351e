#include "engine/tree_walks.h"

#include "platform/values/names.h"
#include "support/sexp.h"

namespace rekon {

bool is_call(const sAnyval* tree, std::string_view name) {
  const auto* list = as<sList>(tree);
  return list != nullptr && is_named(list_nth(list->_list, 0), name);
}

bool contains_call(const sAnyval* tree, std::string_view name) {
  check_machine_stack();
  if (const auto* pair = as<sPair>(tree)) {
    return contains_call(pair->_first, name) || contains_call(pair->_second, name);
  }
  const auto* list = as<sList>(tree);
  if (list == nullptr) return false;
  if (is_call(list, name)) return true;
  for (const sAnyval* element : elements(list->_list)) {
    if (contains_call(element, name)) return true;
  }
  return false;
}

void VariableCollector::search(sAnyval* expression) {
  check_machine_stack();
  sAnyval* array = nullptr;
  sList* indices = nullptr;
  if (const auto* identifier = as<sIdentifier>(expression)) {
    const std::string_view name = identifier->name();
    if (name != dotdot_STRING && seen_.insert(name)) found_.append(expression);
  } else if (sexp_match(expression, "(-SUBSCRIPT %a %l)", &array, &indices) && indices != nullptr) {
    search(array);
    search_all(indices->_list);
  } else if (const auto* list = as<sList>(expression)) {
    const bool skip = heads_ == kSkipHeads && is<sIdentifier>(list_nth(list->_list, 0));
    search_all(skip ? list->_list->_tl : list->_list);
  }
}

void VariableCollector::search_all(const sCons* expressions) {
  for (sAnyval* expression : elements(expressions)) search(expression);
}

}  // namespace rekon
