/*
 * Makes names with a mark added or taken off as new texts from the given allocator, and new
 * identifiers around them.
 */
#include "support/suffixes.h"

#include "platform/values/constructors.h"

namespace rekon {
namespace {

const char* joined(IovAllocator* alloc, std::string_view front, std::string_view back) {
  char* text = gc_array<char>(alloc, front.size() + back.size() + 1);
  // The inner copy runs first and returns the length of `front`, which is where `back` begins. No
  // terminator is written, so the last byte has to come zeroed from gc_array.
  back.copy(text + front.copy(text, front.size()), back.size());
  return text;
}

}  // namespace

const char* name_append_suffix(IovAllocator* alloc, const char* name, std::string_view suffix) {
  return joined(alloc, name, suffix);
}

const char* name_strip_suffix(IovAllocator* alloc, const char* name, std::string_view suffix) {
  if (!std::string_view(name).ends_with(suffix)) return name;
  return joined(alloc, without_suffix(name, suffix), "");
}

sIdentifier* identifier_with_name(IovAllocator* alloc, const sIdentifier* identifier,
                                  NameTransform transform) {
  sString* old_name = identifier->_name;
  const char* name = transform(alloc, old_name->data.val);
  // The same pointer back means an unchanged name, so its string object is reused.
  return aIdentifier::mk(alloc,
                         name == old_name->data.val ? old_name : aString::shared(alloc, name),
                         identifier->_error);
}

}  // namespace rekon
