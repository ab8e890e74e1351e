#include "platform/values/replacer.h"

#include <charconv>
#include <string>

#include "platform/values/constructors.h"
#include "platform/values/names.h"
#include "platform/values/reader.h"

namespace rekon {
namespace {

// The interned identifier of that name, if there is one.
sIdentifier* keyword(IovAllocator* gc, const std::string& text) {
#define REKON_NAME_ADDRESS(name, text) &name##_sUnIdent,
  static constexpr sIdentifier* const* kInterned[] = {REKON_NAMES(REKON_NAME_ADDRESS)};
#undef REKON_NAME_ADDRESS
  for (sIdentifier* const* identifier : kInterned) {
    if ((*identifier)->name() == text) return *identifier;
  }
  return aIdentifier::mk(gc, text);
}

sAnyval* numbered(std::initializer_list<sAnyval*> values, std::string_view digits) {
  std::size_t n = values.size();
  const char* end = digits.data() + digits.size();
  const bool whole = std::from_chars(digits.data(), end, n).ptr == end;
  return whole && n < values.size() ? values.begin()[n] : nullptr;
}

}  // namespace

sAnyval* Replacer::Replace(std::string_view text, std::initializer_list<sAnyval*> values) const {
  Reader reader(gc_, text, [&](std::string_view word) -> sAnyval* {
    constexpr std::string_view kHole = "replace";
    if (word.starts_with(kHole)) return numbered(values, word.substr(kHole.size()));
    return keyword(gc_, std::string("-").append(word));
  });
  try {
    sAnyval* value = reader.next();
    return reader.next() == nullptr ? value : nullptr;
  } catch (const ReadError&) {
    return nullptr;
  }
}

}  // namespace rekon
