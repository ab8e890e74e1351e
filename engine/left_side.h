// The left side of a definition: a name, an element or a column of an array, or a matrix of these.
#pragma once

#include "engine/tree_walks.h"
#include "platform/collector/traceable.h"

namespace rekon {

// Gives a name, or a part of the array of that name, a value.
struct Binding {
  sAnyval* target;
  sAnyval* value;
};
using Bindings = TracedVector<Binding>;

// Of two targets with one name the first holds, except that any number of them may be parts of the
// same array. It must live where the collector sees it.
class LeftSide {
 public:
  // A null `lhs` defines nothing. Throws the text "cannot be defined".
  LeftSide(IovAllocator* alloc, sAnyval* lhs);

  // The identifiers of the arrays that are defined in parts, and of the names defined whole. Both
  // have the last target first.
  sCons* arrays() const { return arrays_; }
  sCons* identifiers() const { return identifiers_; }
  sCons* defined_names() const;

  bool defines_array(const sAnyval* value) const;

  // For each array, a list of its earlier value and of its index pattern.
  sCons* matrix_definitions(bool symbolic) const;

  // The variables in the subscripts, other than the arrays themselves.
  sCons* index_variables() const;

  // What the definition does, in order. No target is bound before all values have been computed.
  Bindings bindings(sAnyval* rhs, bool symbolic) const;

 private:
  class Binder;

  void analyze_lhs(sAnyval* target);

  IovAllocator* alloc_;
  sAnyval* lhs_;
  sCons* arrays_ = nullptr;
  sCons* first_indices_ = nullptr;  // The index list with which each of those is first met.
  sCons* identifiers_ = nullptr;
  ChainBuilder indices_;  // Of all subscripts.
  NameSet array_names_;
  NameSet identifier_names_;
};

// `expression` under symbolic evaluation, if `symbolic`.
sAnyval* in_mode(IovAllocator* alloc, bool symbolic, sAnyval* expression);

// What a definition binds a name to, for the right side `rhs`: a program's "-return" gives the
// right side its value, and must not leave the definition too.
sAnyval* bound_right_side(IovAllocator* alloc, sAnyval* rhs, bool symbolic);

}  // namespace rekon
