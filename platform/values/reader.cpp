#include "platform/values/reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "platform/values/chains.h"
#include "platform/values/decimal.h"
#include "platform/values/machine_stack.h"

namespace rekon {
namespace {

constexpr char kUnclosedList[] = "a list is not closed";
constexpr char kBadPair[] = "a pair has one form on each side of its dot";

// Every character is looked at once or more, so what each one is comes from a table. The classes
// that may begin a form come first.
enum CharClass : unsigned char { kWordChar = 0, kEndsWord = 1, kBlank = 2, kComment = 3 };

constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (const char c : std::string_view(" \t\n\v\f\r"))
    classes[static_cast<unsigned char>(c)] = kBlank;
  for (const char c : std::string_view("()\"")) classes[static_cast<unsigned char>(c)] = kEndsWord;
  classes[';'] = kComment;
  return classes;
}();

unsigned char class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }
bool is_blank(char c) { return class_of(c) == kBlank; }
bool ends_word(char c) { return class_of(c) != kWordChar; }
// Neither a blank nor the start of a comment.
bool begins_form(char c) { return class_of(c) <= kEndsWord; }

// Without the suffix of an imaginary number.
std::string_view digits_of(std::string_view word) {
  return word.substr(0, word.size() - word.ends_with('i'));
}

// Whether `word` may be read as a number, and so be one that is too large. The suffix of an
// imaginary number need not be taken off first: without it only `i`, `-i` and `+i` would start
// differently, and none of them starts like a number either way.
bool may_be_number(std::string_view word) { return starts_like_decimal(word); }

// Whether `word`, if it is a number, is surely not too large, as one without an exponent and of no
// more than 300 digits never is.
bool never_too_large(std::string_view word) {
  return word.size() <= 300 &&
         std::ranges::none_of(word, [](char c) { return c == 'e' || c == 'E'; });
}

// Unwinds the lists that are open when one lies too deep.
struct TooDeep {};

// What a form that is only checked comes to.
sAnyval kChecked{Any};

}  // namespace

Reader::Reader(IovAllocator* gc, std::string_view text) : Reader(gc, text, nullptr) {}

Reader::Reader(IovAllocator* gc, std::string_view text, PercentWords percent_words)
    : gc_(gc), text_(text), percent_words_(std::move(percent_words)) {}

sAnyval* Reader::next() {
  if (at_ == 0) {
    if (text_.size() >= INT_MAX) fail("the text is too long", 0);
    if (const auto nul = text_.find('\0'); nul != text_.npos) fail("a NUL character", nul);
  }
  if (!skip_blanks()) return nullptr;
  form_start_ = at_;
  sAnyval* form = &kChecked;
  try {
    if (making_ || !pass_over_plain_list()) form = read_form(0);
  } catch (TooDeep) {
    pass_over_form();
    form = making_ ? aError::mk(gc_, "nested too deeply", tag_at(form_start_)) : &kChecked;
  }
  form_end_ = at_;
  return form;
}

bool Reader::skip() {
  struct Checking {
    bool& making;
    explicit Checking(bool& flag) : making(flag) { making = false; }
    ~Checking() { making = true; }
  } checking(making_);
  return next() != nullptr;
}

std::string_view Reader::next_list_head() {
  const std::size_t from = at_;
  std::string_view head;
  if (skip_blanks() && text_[at_] == '(') {
    ++at_;
    if (skip_blanks() && !ends_word(text_[at_]) && !at_dot()) {
      const std::size_t start = at_;
      at_ = word_end(start);
      head = text_.substr(start, at_ - start);
    }
  }
  at_ = from;
  return head;
}

// Mostly the reader stands at a form already, or one blank before it, and the call is over at once.
[[gnu::always_inline]] inline bool Reader::skip_blanks() {
  const std::size_t size = text_.size();
  if (at_ < size && begins_form(text_[at_])) return true;
  if (at_ + 1 < size && is_blank(text_[at_]) && begins_form(text_[at_ + 1])) {
    ++at_;
    return true;
  }
  return pass_over_blanks();
}

bool Reader::pass_over_blanks() {
  const std::size_t size = text_.size();
  const char* const text = text_.data();
  std::size_t at = at_;
  while (at < size) {
    if (text[at] == ';') {
      at = std::min(text_.find('\n', at), size);
    } else if (is_blank(text[at])) {
      ++at;
    } else {
      at_ = at;
      return true;
    }
  }
  at_ = at;
  return false;
}

// Words are short, and a test for the end of the text at each of their characters would cost as
// much as the test of the character, so characters are taken four at a time while four are left.
[[gnu::always_inline]] inline std::size_t Reader::word_end(std::size_t from) const {
  const std::size_t size = text_.size();
  const char* const text = text_.data();
  for (; from + 4 <= size; from += 4) {
    if (ends_word(text[from])) return from;
    if (ends_word(text[from + 1])) return from + 1;
    if (ends_word(text[from + 2])) return from + 2;
    if (ends_word(text[from + 3])) return from + 3;
  }
  while (from < size && !ends_word(text[from])) ++from;
  return from;
}

sAnyval* Reader::read_form(int depth) {
  if (text_[at_] == ')') fail("a closing bracket closes nothing", at_);
  if (at_dot()) fail(kBadPair, at_);
  return read_element(depth);
}

sAnyval* Reader::read_element(int depth) {
  return text_[at_] == '(' ? read_list(depth + 1) : read_atom();
}

sAnyval* Reader::read_list(int depth) {
  if (depth > kMaxNesting || machine_stack_is_low()) throw TooDeep();
  const std::size_t start = at_++;
  const auto at_close = [&] {
    if (!skip_blanks()) fail(kUnclosedList, start);
    return text_[at_] == ')';
  };

  ChainBuilder items(gc_);
  int count = 0;
  while (!at_close() && !at_dot()) {
    sAnyval* item = read_element(depth);
    if (making_) items.append(item);
    ++count;
  }
  const std::size_t stop = at_++;
  if (text_[stop] == ')') return making_ ? items.list(tag_at(start)) : &kChecked;

  if (count != 1 || at_close()) fail(kBadPair, stop);
  sAnyval* second = read_form(depth);
  if (!at_close()) fail(kBadPair, stop);
  ++at_;
  return making_ ? aPair::mk(gc_, items.cells()->_hd, second) : &kChecked;
}

// Most lists of a document hold only lists, words and comments. Such a list has no error that its
// brackets do not show, unless one of its words is a dot or a number that may be too large, and
// one pass over its characters checks it as reading would, however deep it is. Any other list is
// left to `read_form`, which also says where it is wrong.
bool Reader::pass_over_plain_list() {
  if (text_[at_] != '(' || percent_words_) return false;
  const std::size_t size = text_.size();
  const char* const text = text_.data();
  std::size_t at = at_;
  int depth = 0;
  do {
    const char c = text[at];
    if (c == '(') {
      ++depth;
      ++at;
    } else if (c == ')') {
      --depth;
      ++at;
    } else if (is_blank(c)) {
      ++at;
    } else if (c == ';') {
      at = std::min(text_.find('\n', at), size);
    } else if (c == '"') {
      return false;
    } else {
      const std::size_t end = word_end(at);
      const std::string_view word(text + at, end - at);
      if (word == "." || (may_be_number(word) && !never_too_large(word))) return false;
      at = end;
    }
  } while (depth > 0 && at < size);
  if (depth > 0) return false;
  at_ = at;
  return true;
}

bool Reader::at_dot() const {
  return text_[at_] == '.' && (at_ + 1 == text_.size() || ends_word(text_[at_ + 1]));
}

sAnyval* Reader::read_atom() {
  if (text_[at_] == '"') return read_text();
  const std::size_t start = at_;
  at_ = word_end(start);
  const std::string_view word(text_.data() + start, at_ - start);

  if (may_be_number(word)) {
    // A form that is only checked needs no number's value, only to know that it is not too large.
    if (!making_ && !percent_words_ && never_too_large(word)) return &kChecked;
    if (const std::optional<double> x = parse_decimal(digits_of(word))) {
      if (std::isinf(*x)) fail("the number is too large", start);
      if (!making_) return &kChecked;
      return word.ends_with('i') ? make_number(gc_, 0, *x) : make_number(gc_, *x);
    }
  }
  if (percent_words_ && word.size() > 1 && word[0] == '%') {
    sAnyval* value = percent_words_(word.substr(1));
    if (value == nullptr) fail("nothing is given for this word", start);
    return value;
  }
  if (!making_) return &kChecked;
  return aIdentifier::mk(gc_, word, tag_at(start));
}

// A backslash that escapes nothing stands for itself.
sAnyval* Reader::read_text() {
  const std::size_t start = at_++;
  std::string characters;
  for (; at_ < text_.size() && text_[at_] != '"'; ++at_) {
    const std::string_view two = text_.substr(at_, 2);
    if (two == R"(\")" || two == R"(\\)") ++at_;
    characters += text_[at_];
  }
  if (at_ == text_.size()) fail("a text is not closed", start);
  ++at_;
  return making_ ? aString::mk(gc_, characters) : &kChecked;
}

// Moves to the end of the current form by counting its brackets.
void Reader::pass_over_form() {
  at_ = form_start_;
  int open = 0;
  do {
    if (!skip_blanks()) fail(kUnclosedList, form_start_);
    if (text_[at_] == '(' || text_[at_] == ')') {
      open += text_[at_++] == '(' ? 1 : -1;
    } else {
      read_atom();
    }
  } while (open > 0);
}

LocationTag Reader::tag_at(std::size_t offset) const {
  return percent_words_ ? 0 : static_cast<LocationTag>(offset + 1);
}

void Reader::fail(const char* what, std::size_t offset) const {
  const auto tag = static_cast<LocationTag>(offset + 1);
  throw ReadError{what, lines_ != nullptr ? lines_->place_of(tag) : LineIndex(text_).place_of(tag)};
}

}  // namespace rekon
