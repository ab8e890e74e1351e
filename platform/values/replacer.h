// Values from templates. In a template `%word` is the keyword or built-in function "-word".
#pragma once

#include <concepts>
#include <initializer_list>
#include <string_view>

#include "interfaces/collector.h"

namespace rekon {

class Replacer {
 public:
  explicit Replacer(IovAllocator* gc) : gc_(gc) {}

  // The value of `text`, in which `%replace0`, `%replace1` ... stand for the values. Null unless
  // the text is exactly one well-written form.
  sAnyval* Replace(std::string_view text, std::initializer_list<sAnyval*> values) const;

  template <std::convertible_to<sAnyval*>... Values>
  sAnyval* Replace(std::string_view text, Values... values) const {
    return Replace(text, std::initializer_list<sAnyval*>{values...});
  }

 private:
  IovAllocator* gc_;
};

// The value that `text` denotes, or null.
inline sAnyval* parseAnyval(IovAllocator* gc, std::string_view text, int /*reserved*/ = 0) {
  return Replacer(gc).Replace(text);
}

}  // namespace rekon
