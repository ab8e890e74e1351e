// The one reader of values written as text.
//
// A form is a list `(a b)`, a pair `(a . b)`, a number (`2`, `-0.5`, `1e-3`, `2i`), a text in
// double quotes (with \" and \\), or a name: any other run of characters without blanks, round
// brackets, `;` or `"`. A `;` starts a comment.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "interfaces/collector.h"
#include "platform/values/line_index.h"

namespace rekon {

struct ReadError {
  const char* what;
  TextPlace place;
};

class Reader {
 public:
  // Deeper lists are refused.
  static constexpr int kMaxNesting = 10'000;

  // Gives the value of a word that starts with `%`, from the rest of the word; null refuses it.
  using PercentWords = std::function<sAnyval*(std::string_view)>;

  // Reads a document, which must outlive the reader. Every list and name is tagged with its offset
  // in `text` plus 1.
  Reader(IovAllocator* gc, std::string_view text);
  // Reads a template: nothing is tagged, and `%` words are special.
  Reader(IovAllocator* gc, std::string_view text, PercentWords percent_words);

  // The next form, or null at the end. Bad text throws a ReadError. A form that is well written but
  // nested too deeply is passed over, and an error value stands for it.
  sAnyval* next();
  // Passes over the next form as `next` reads it, with the same errors, but makes nothing of it.
  // False at the end.
  bool skip();
  // The first word of the next form when that is a list that begins with a word, such as "f" of
  // "(f x)"; else empty. It reads nothing.
  std::string_view next_list_head();

  // Errors then find their lines in `lines`, an index of the same text that outlives the reader,
  // and the reader looks at no text before the form that it reads.
  void place_errors_by(const LineIndex& lines) { lines_ = &lines; }

  // The latest form as it is written, and the tag of its first character.
  std::string_view form_text() const { return text_.substr(form_start_, form_end_ - form_start_); }
  LocationTag form_tag() const { return static_cast<LocationTag>(form_start_ + 1); }
  // Where the latest form ends in the text.
  std::size_t form_end() const { return form_end_; }

 private:
  bool skip_blanks();                            // False at the end of the text.
  [[gnu::noinline]] bool pass_over_blanks();     // The same, where blanks or a comment may come.
  std::size_t word_end(std::size_t from) const;  // Where the word that starts at `from` ends.
  bool at_dot() const;
  bool pass_over_plain_list();  // False, having moved nowhere, for a list that it leaves alone.
  sAnyval* read_form(int depth);
  sAnyval* read_element(int depth);  // A form, where neither a closing bracket nor a dot stands.
  sAnyval* read_list(int depth);
  sAnyval* read_atom();
  sAnyval* read_text();
  void pass_over_form();
  LocationTag tag_at(std::size_t offset) const;
  [[noreturn]] void fail(const char* what, std::size_t offset) const;

  IovAllocator* gc_;
  std::string_view text_;
  PercentWords percent_words_;
  const LineIndex* lines_ = nullptr;
  std::size_t at_ = 0;
  std::size_t form_start_ = 0;
  std::size_t form_end_ = 0;
  bool making_ = true;  // Else forms are only checked, and each stands for itself as `kChecked`.
};

}  // namespace rekon
