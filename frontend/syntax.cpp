/*
 * Reads forms made of lists and pairs, and rewrites them so that whatever does not change is
 * shared with the original. Sharing is decided by the identity of elements, not by their value:
 * withElements compares two finished chains, while RewrittenChain compares element by element as a
 * chain is built. CAnyvalProcessor::process recurses through a form and leaves to processNode
 * which parts to replace.
 */
#include "frontend/syntax.h"

#include <utility>

#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "support/conversions.h"
#include "support/list.h"

namespace rekon {
namespace {

void gatherNames(sAnyval* form, NameSet& names) {
  // The recursion is as deep as the form is nested, so the stack is checked at each level.
  check_machine_stack();
  if (const auto* identifier = as<sIdentifier>(form)) {
    names.insert(identifier->name());
  } else if (const auto* list = as<sList>(form)) {
    for (sAnyval* part : elements(list->_list)) gatherNames(part, names);
  } else if (const auto* pair = as<sPair>(form)) {
    gatherNames(pair->_first, names);
    gatherNames(pair->_second, names);
  }
}

}  // namespace

sAnyval* headOf(sAnyval* form) {
  const auto* list = as<sList>(form);
  return list != nullptr && list->_list != nullptr ? list->_list->_hd : nullptr;
}

std::optional<MatrixForm> MatrixForm::of(sAnyval* form) {
  sAnyval* rows = nullptr;
  sAnyval* columns = nullptr;
  sCons* cells = nullptr;
  if (!is_named(headOf(form), mkMatrix_STRING)) return std::nullopt;
  sexp_match(form, "(-mkMatrix %a %a %...)", &rows, &columns, &cells);
  return MatrixForm{rows, columns, cells};
}

sList* withElements(IovAllocator* alloc, sList* list, sCons* cells) {
  const sCons* before = list->_list;
  const sCons* after = cells;
  while (before != nullptr && after != nullptr && before->_hd == after->_hd) {
    before = before->_tl;
    after = after->_tl;
  }
  // The two are equal only when both chains ran out together. For (a b) against (a b c), one is
  // null and the other stands at c, so a new list is made, which keeps the error of the old one.
  return before == after ? list : aList::mk(alloc, cells, list->_error);
}

void RewrittenChain::append(sAnyval* value) {
  // With original (a b c), appending a only moves the mark to b; appending x then copies a and
  // adds x after it.
  if (!diverged_ && unchanged_ != nullptr && unchanged_->_hd == value) {
    unchanged_ = unchanged_->_tl;
    return;
  }
  diverge();
  copy_.append(value);
}

sCons* RewrittenChain::cells() {
  // A chain that stops early differs too: only a and b out of (a b c) end up as a copy (a b).
  if (!diverged_ && unchanged_ == nullptr) return original_;
  diverge();
  return copy_.cells();
}

void RewrittenChain::diverge() {
  // The prefix is copied once, at the first difference; a second copy would repeat it.
  if (std::exchange(diverged_, true)) return;
  for (const sCons* cell = original_; cell != unchanged_; cell = cell->_tl) copy_.append(cell->_hd);
}

NameSet namesIn(sAnyval* form) {
  NameSet names;
  gatherNames(form, names);
  return names;
}

sCons* uniqueIdentifiers(IovAllocator* alloc, const sCons* cells, NameSet& seen) {
  ChainBuilder unique(alloc);
  for (sAnyval* value : elements(cells)) {
    const auto* identifier = as<sIdentifier>(value);
    if (identifier != nullptr && seen.insert(identifier->name())) unique.append(value);
  }
  return unique.cells();
}

int valueToInt(const sAnyval* value) { return value_to_int(value, false); }

sAnyval* CAnyvalProcessor::process(sAnyval* value) {
  check_machine_stack();
  // A replacement is taken as it is and not processed again.
  if (sAnyval* replacement = processNode(value)) return replacement;
  if (auto* list = as<sList>(value)) {
    sCons* cells = list_map(alloc_, list->_list, [this](sAnyval* part) { return process(part); });
    return withElements(alloc_, list, cells);
  }
  if (const auto* pair = as<sPair>(value)) {
    sAnyval* first = process(pair->_first);
    sAnyval* second = process(pair->_second);
    if (first != pair->_first || second != pair->_second) return aPair::mk(alloc_, first, second);
  }
  return value;
}

}  // namespace rekon
