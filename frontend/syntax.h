// Taking forms apart and putting them together again.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "support/name_set.h"
#include "support/sexp.h"

namespace rekon {

// The elements of `form`, when it is a list of exactly N.
template <std::size_t N>
std::optional<std::array<sAnyval*, N>> elementsOf(sAnyval* form) {
  const auto* list = as<sList>(form);
  if (list == nullptr) return std::nullopt;
  std::array<sAnyval*, N> parts;
  const sCons* cell = list->_list;
  for (sAnyval*& part : parts) {
    if (cell == nullptr) return std::nullopt;
    part = cell->_hd;
    cell = cell->_tl;
  }
  return cell == nullptr ? std::optional(parts) : std::nullopt;
}

// The first element of a list; null for the empty list and for anything else.
sAnyval* headOf(sAnyval* form);

// The parts of (-mkMatrix rows columns cells...). There may be too few cells, or too many.
struct MatrixForm {
  sAnyval* rows;
  sAnyval* columns;
  const sCons* cells;

  static std::optional<MatrixForm> of(sAnyval* form);
};

// `list` with other elements. It is `list` itself when they are the same, so that a region that
// needs no rewriting is held in memory once.
sList* withElements(IovAllocator* alloc, sList* list, sCons* cells);

// Builds a chain from its first element to its last, as a rewriting of the chain `original`: for
// as long as the elements are those of `original`, it takes no memory, and a chain with all of
// them, in order, is `original` itself. Like a ChainBuilder it must live where the collector sees
// it.
class RewrittenChain {
 public:
  RewrittenChain(IovAllocator* alloc, sCons* original)
      : original_(original), unchanged_(original), copy_(alloc) {}

  void append(sAnyval* value);
  sCons* cells();

 private:
  // Leaves the elements that were the same so far to the copy, which takes all the others.
  void diverge();

  sCons* original_;
  const sCons* unchanged_;  // The first cell of `original_` that has not been matched yet.
  bool diverged_ = false;
  ChainBuilder copy_;
};

// Of all the identifiers in the lists and pairs of `form`.
NameSet namesIn(sAnyval* form);

// The first identifier of each name in `cells` that is not in `seen` yet; the names join it.
sCons* uniqueIdentifiers(IovAllocator* alloc, const sCons* cells, NameSet& seen);

// The integer that a number, a big number or a symbolic result stands for; otherwise 0.
int valueToInt(const sAnyval* value);

// Rewrites a form from the top down, through its lists and pairs.
class CAnyvalProcessor {
 public:
  explicit CAnyvalProcessor(IovAllocator* alloc) : alloc_(alloc) {}
  virtual ~CAnyvalProcessor() = default;

  // Parts in which nothing is replaced are shared with `value`.
  sAnyval* process(sAnyval* value);

 protected:
  // The replacement of `value`, or null to look inside it.
  virtual sAnyval* processNode(sAnyval* value) = 0;

  IovAllocator* const alloc_;
};

}  // namespace rekon
