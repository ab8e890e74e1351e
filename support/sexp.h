// Expression trees written as text with holes: templates build them, patterns take them apart.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <variant>

#include "interfaces/collector.h"

namespace rekon {

// What fills one hole of a template.
using TemplateArgument = std::variant<sAnyval*, const sCons*, const char*>;

// Where one hole of a pattern puts its part.
using PatternTarget = std::variant<sAnyval**, sIdentifier**, sList**, sCons**>;

sAnyval* build_from_template(IovAllocator* alloc, const char* text,
                             std::span<const TemplateArgument> arguments);
bool match_pattern(sAnyval* value, const char* pattern, std::span<const PatternTarget> targets);

// Whether `value`, which may be null, is what the word `word` of a pattern matches: an identifier
// or a text of that spelling.
inline bool is_word(const sAnyval* value, std::string_view word) {
  if (const auto* identifier = as<sIdentifier>(value)) return identifier->name() == word;
  return is<sString>(value) && as<sString>(value)->text() == word;
}

// The value that a template describes; null when it is malformed or does not fit its arguments.
// Lists and quotations nested more deeply than a sheet's throw the text "nested too deeply".
//
//   word  2.5   a new identifier, a number
//   (a b)       a list without a location
//   (a . b)     a pair
//   %a          the next argument, a value
//   %m          the next argument, a matrix, as the expression that rebuilds it
//   %c          the next argument, a chain, as a list
//   %s          the next argument, a text, as a new identifier
//   ^x          in a list: the elements of the list x
//   'x          (-COMPILE_LITERAL x), unless x is a number
//   `(a ,b)     (-mkListOfUV 'a b)
template <class... Arguments>
sAnyval* sexp_build(IovAllocator* alloc, const char* text, Arguments... arguments) {
  const std::array<TemplateArgument, sizeof...(Arguments)> all{arguments...};
  return build_from_template(alloc, text, all);
}

// Whether `value` has the shape of a pattern. It allocates nothing, and descends only as deep as
// the pattern: one too deep for the machine stack throws "stack overflow".
//
//   word    an identifier or a text of that spelling
//   (a b)   a list whose elements match
//   %a      any value, null included, into an sAnyval*
//   %n      a number, into an sAnyval*
//   %i      an identifier, into an sIdentifier* or an sAnyval*
//   %l      a list, into an sList* or an sAnyval*
//   %...    in a list: the cells that are left over, into an sCons*
//
// A list that is shorter than its pattern matches, and leaves the remaining targets as they were:
// start them as null, and take null for malformed input. A refused match may have set some.
template <class... Parts>
bool sexp_match(sAnyval* value, const char* pattern, Parts**... targets) {
  const std::array<PatternTarget, sizeof...(Parts)> all{targets...};
  return match_pattern(value, pattern, all);
}

}  // namespace rekon
