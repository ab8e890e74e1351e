// A reading position in the text of a template or a pattern.
#pragma once

#include <algorithm>
#include <string_view>

namespace rekon {

class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : rest_(text) {}

  std::string_view rest() const { return rest_; }

  // Moves past `text` if that comes next.
  bool take(std::string_view text) {
    if (!rest_.starts_with(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  bool take(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }

  // The blanks are passed in any case.
  bool take_after_blanks(char c) {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
      rest_.remove_prefix(1);
    return take(c);
  }

  // Everything up to the first of the characters `stops`, or to the end.
  std::string_view take_until(std::string_view stops) {
    const std::string_view word(rest_.begin(), std::ranges::find_first_of(rest_, stops));
    rest_.remove_prefix(word.size());
    return word;
  }

 private:
  std::string_view rest_;
};

}  // namespace rekon
