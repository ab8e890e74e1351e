// Turns a definition into one expression, whose value is the list of the values of its names.
//
//   x := e       (-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) e))
//   a[i] := e    a "-range_loop" that assigns the element for each value of i
//
// `lhs` is null for an evaluation. Both functions throw the text "cannot be defined" at a left side
// that is no target.
#pragma once

#include "interfaces/collector.h"

namespace rekon {

// The identifiers that are defined, in the order of their values. A symbolic definition, whose
// right side is (-SYMBOLIC_EVAL e), defines them with the mark of symbolic mode.
sCons* names_defined_by(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs);

struct RewrittenDefinition {
  sAnyval* expression;
  sCons* bindings = nullptr;  // Lists (name value), for the names that the worksheet may not bind.
  bool is_plot = false;
};

RewrittenDefinition rewrite_definition(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs);

// The `e` of (-SYMBOLIC_EVAL e); null for any other expression.
sAnyval* symbolic_operand(sAnyval* expression);

}  // namespace rekon
