// Patterns are matched straight from their text, so most refusals cost a few comparisons.
#include <cassert>
#include <string_view>

#include "platform/values/machine_stack.h"
#include "support/sexp.h"
#include "support/text_cursor.h"

namespace rekon {
namespace {

bool fits(char directive, const sAnyval* value) {
  switch (directive) {
    case 'i':
      return is<sIdentifier>(value);
    case 'n':
      return is<sComplex>(value) || is<sBigComplex>(value);
    case 'l':
      return is<sList>(value);
    default:
      return directive == 'a';
  }
}

class matcher {
 public:
  matcher(std::string_view pattern, std::span<const PatternTarget> targets)
      : cursor_(pattern), targets_(targets) {}

  // Matches the pattern at the reading position, and on success moves past it.
  bool match(sAnyval* value) {
    if (cursor_.take_after_blanks('(')) {
      check_machine_stack();  // As deep as the pattern goes, however deep the value.
      return is<sList>(value) && match_cells(as<sList>(value)->_list);
    }
    const std::string_view word = take_word();
    if (word.starts_with('%')) return word.size() == 2 && fits(word[1], value) && store(value);
    return is_word(value, word);
  }

 private:
  bool match_cells(sCons* cells) {
    sCons** left_over = nullptr;
    while (!take_list_end()) {
      if (cursor_.take("%...")) {
        left_over = std::get<sCons**>(take_target());
      } else if (cells == nullptr) {
        skip_pattern();
      } else if (match(cells->_hd)) {
        cells = cells->_tl;
      } else {
        return false;
      }
    }
    if (left_over == nullptr) return cells == nullptr;
    *left_over = cells;
    return true;
  }

  // Passes over one pattern and its targets.
  void skip_pattern() {
    if (cursor_.take('(')) {
      check_machine_stack();
      while (!take_list_end()) skip_pattern();
    } else if (take_word().starts_with('%')) {
      take_target();
    }
  }

  // A target of a narrower type takes only a value of that type.
  bool store(sAnyval* value) {
    const PatternTarget& target = take_target();
    if (auto* identifier = std::get_if<sIdentifier**>(&target)) {
      return (**identifier = as<sIdentifier>(value)) != nullptr;
    }
    if (auto* list = std::get_if<sList**>(&target)) return (**list = as<sList>(value)) != nullptr;
    *std::get<sAnyval**>(target) = value;
    return true;
  }

  const PatternTarget& take_target() {
    assert(!targets_.empty() && "the pattern has more holes than targets");
    const PatternTarget& target = targets_.front();
    targets_ = targets_.subspan(1);
    return target;
  }

  bool take_list_end() { return cursor_.take_after_blanks(')') || cursor_.rest().empty(); }
  std::string_view take_word() { return cursor_.take_until(" ()"); }

  TextCursor cursor_;
  std::span<const PatternTarget> targets_;
};

}  // namespace

bool match_pattern(sAnyval* value, const char* pattern, std::span<const PatternTarget> targets) {
  return matcher(pattern, targets).match(value);
}

}  // namespace rekon
