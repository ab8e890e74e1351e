// Turns a definition into one expression, whose value is the list of the values of its names.
//
//   x := e       (-RANGE_LOOP_PROTECT () ((-lambda (x) (-mkListOfUV x)) e))
//   a[i] := e    a "-range_loop" that assigns the element for each value of i
//
// `lhs` is null for an evaluation. Both functions throw the text "cannot be defined" at a left side
// that is no target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interfaces/collector.h"

namespace rekon {

// The identifiers that are defined, in the order of their values. A symbolic definition, whose
// right side is (-SYMBOLIC_EVAL e), defines them with the mark of symbolic mode.
sCons* names_defined_by(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs);

// The text of the one name that a left side of a name on its own defines, spelt as the identifier
// that names_defined_by makes of it; none for any other left side. A text that has to be made is
// made in `room`.
std::optional<std::string_view> name_defined_by(sAnyval* lhs, sAnyval* rhs, std::string& room);
// The same for a right side that is in symbolic mode, or not, as `symbolic` says.
std::optional<std::string_view> name_defined_by(sAnyval* lhs, bool symbolic, std::string& room);

struct RewrittenDefinition {
  sAnyval* expression;
  sCons* bindings = nullptr;  // Lists (name value), for the names that the worksheet may not bind.
  bool is_plot = false;
};

RewrittenDefinition rewrite_definition(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs);

// The `e` of (-SYMBOLIC_EVAL e); null for any other expression.
sAnyval* symbolic_operand(sAnyval* expression);

}  // namespace rekon
