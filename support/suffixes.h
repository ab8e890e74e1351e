// Marks at the end of a name that tell its resolver how it was used.
//
// They are added in the order -s-, -f-, -r- or -rf-, -re-, -md-, and come off in reverse.
#pragma once

#include <cstddef>
#include <string_view>

#include "interfaces/collector.h"

namespace rekon {

// Whether `name` ends with `suffix`. Names are stripped of their marks at every lookup, and the
// marks are short texts known when this is compiled, so the bytes are compared in place, from the
// end: most names differ from every mark in their last byte.
inline bool ends_with_suffix(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const char* const end = name.data() + name.size();
  for (std::size_t k = 1; k <= suffix.size(); ++k) {
    if (end[-static_cast<std::ptrdiff_t>(k)] != suffix[suffix.size() - k]) return false;
  }
  return true;
}

// A view of `name` less one `suffix` at its end, if it has that.
inline std::string_view without_suffix(std::string_view name, std::string_view suffix) {
  if (ends_with_suffix(name, suffix)) name.remove_suffix(suffix.size());
  return name;
}

const char* name_append_suffix(IovAllocator* alloc, const char* name, std::string_view suffix);

// Takes one `suffix` off the end. A name without it is answered itself, the same pointer.
const char* name_strip_suffix(IovAllocator* alloc, const char* name, std::string_view suffix);

using NameTransform = const char* (*)(IovAllocator*, const char* name);

// A new identifier at the same location, with the transformed name.
sIdentifier* identifier_with_name(IovAllocator* alloc, const sIdentifier* identifier,
                                  NameTransform transform);

// The operation on a name, on an identifier (_id), and on any value (_if_id), where all but an
// identifier is answered as it is.
#define REKON_SUFFIX_OPERATION(operation, step, suffix)                                    \
  inline const char* operation(IovAllocator* alloc, const char* name) {                    \
    return step(alloc, name, suffix);                                                      \
  }                                                                                        \
  inline sIdentifier* operation##_id(IovAllocator* alloc, const sIdentifier* identifier) { \
    return identifier_with_name(alloc, identifier, operation);                             \
  }                                                                                        \
  inline sAnyval* operation##_if_id(IovAllocator* alloc, sAnyval* value) {                 \
    const auto* identifier = as<sIdentifier>(value);                                       \
    return identifier != nullptr ? operation##_id(alloc, identifier) : value;              \
  }

// For the tag t: the text t_suffix, and the operations add_t_suffix and strip_t_suffix.
#define REKON_SUFFIX(t, text)                                              \
  inline constexpr std::string_view t##_suffix = text;                     \
  REKON_SUFFIX_OPERATION(add_##t##_suffix, name_append_suffix, t##_suffix) \
  REKON_SUFFIX_OPERATION(strip_##t##_suffix, name_strip_suffix, t##_suffix)

REKON_SUFFIX(s, "-s-")      // Used in symbolic mode.
REKON_SUFFIX(f, "-f-")      // In function position.
REKON_SUFFIX(r, "-r-")      // A range that is to be passed whole.
REKON_SUFFIX(rf, "-rf-")    // Must not be a range.
REKON_SUFFIX(re, "-re-")    // An error that it holds is passed on as it is.
REKON_SUFFIX(md, "-md-")    // An array being defined, which need not exist yet.
REKON_SUFFIX(rhs, "-rhs-")  // Such an array, as its own right side reads it.

#undef REKON_SUFFIX
#undef REKON_SUFFIX_OPERATION

}  // namespace rekon
