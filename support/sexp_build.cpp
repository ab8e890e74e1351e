#include <charconv>
#include <string_view>

#include "platform/values/chains.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "platform/values/reader.h"
#include "support/list.h"
#include "support/matrix_helpers.h"
#include "support/sexp.h"
#include "support/text_cursor.h"

namespace rekon {
namespace {

// A type of its own, so that a text thrown from below, "stack overflow" for one, passes through.
struct BadTemplate {};

void require(bool condition) {
  if (!condition) throw BadTemplate{};
}

class Builder {
 public:
  Builder(IovAllocator* alloc, const char* text, std::span<const TemplateArgument> arguments)
      : alloc_(alloc), cursor_(text), arguments_(arguments) {}

  // `depth` counts the lists and quotations around the datum. The recursion passes through here
  // and `list` alone. Their frames are kept small by doing the rest out of line, so that a text as
  // deep as a sheet may be fits on the stack, of an instrumented build too.
  sAnyval* datum(int depth = 0) {
    if (take_after_blanks('(')) return list(/*back_quoted=*/false, deeper(depth));
    if (take('\'')) return quoted(datum(deeper(depth)));
    if (take('`')) {
      require(take_after_blanks('('));
      return list(/*back_quoted=*/true, deeper(depth));
    }
    return atom();
  }

 private:
  // The program's own templates are shallow, but the text that a client hands to the interpreter
  // may be nested as deeply as it likes. It is refused as the reader refuses a sheet's, at
  // whichever limit it meets first.
  static int deeper(int depth) {
    if (depth == Reader::kMaxNesting || machine_stack_is_low()) refuse_depth();
    return depth + 1;
  }
  [[noreturn, gnu::noinline]] static void refuse_depth() { throw "nested too deeply"; }

  // The cursor's own calls, out of line.
  [[gnu::noinline]] bool take(char c) { return cursor_.take(c); }
  [[gnu::noinline]] bool take_after_blanks(char c) { return cursor_.take_after_blanks(c); }

  [[gnu::noinline]] sAnyval* atom() {
    if (cursor_.take('%')) return hole();
    if (starts_number(cursor_.rest())) return number(cursor_.take_until(" )"));
    const std::string_view name = cursor_.take_until(" .)");
    require(!name.empty());
    return aIdentifier::mk(alloc_, name);
  }

  static bool starts_number(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && (text[0] == '.' || (text[0] >= '0' && text[0] <= '9'));
  }

  sAnyval* number(std::string_view text) {
    double x = 0;
    require(std::from_chars(text.begin(), text.end(), x).ec == std::errc());
    return make_number(alloc_, x);
  }

  // The rest of a list or pair, after its "(".
  sAnyval* list(bool back_quoted, int depth) {
    ChainBuilder read(alloc_);
    while (!take_after_blanks(')')) {
      if (take('.')) {
        require(list_length(read.cells()) == 1);
        sAnyval* second = back_quoted ? quoted(datum(depth)) : datum(depth);
        require(take_after_blanks(')'));
        return pair(read.cells()->_hd, second);
      }
      if (take('^')) {
        splice(read, datum(depth));
        continue;
      }
      const bool unquoted = take(',');
      require(back_quoted || !unquoted);
      sAnyval* element = datum(depth);
      append(read, back_quoted && !unquoted ? quoted(element) : element);
    }
    return finish(read.cells(), back_quoted);
  }

  [[gnu::noinline]] sAnyval* pair(sAnyval* first, sAnyval* second) {
    return aPair::mk(alloc_, first, second);
  }

  [[gnu::noinline]] static void append(ChainBuilder& read, sAnyval* value) { read.append(value); }

  [[gnu::noinline]] static void splice(ChainBuilder& read, sAnyval* value) {
    const auto* spliced = as<sList>(value);
    require(spliced != nullptr);
    read.append_all(spliced->_list);
  }

  [[gnu::noinline]] sAnyval* finish(sCons* elements, bool back_quoted) {
    if (!back_quoted) return aList::mk(alloc_, elements);
    sAnyval* head = aIdentifier::mk(alloc_, mkListOfUV_sUnIdent->_name);
    return aList::mk(alloc_, Cons::mk(alloc_, head, elements));
  }

  [[gnu::noinline]] sAnyval* quoted(sAnyval* value) {
    if (is<sComplex>(value)) return value;
    return aList::mk(alloc_, make_list(alloc_, compileliteral_sUnIdent, value));
  }

  // The rest of a directive, after its "%".
  sAnyval* hole() {
    if (cursor_.take('a')) return argument<sAnyval*>();
    if (cursor_.take('m')) return matrix_to_expr(alloc_, argument<sAnyval*>(), false);
    // The list shares the caller's cells, and nobody writes through a list.
    if (cursor_.take('c')) return aList::mk(alloc_, const_cast<sCons*>(argument<const sCons*>()));
    require(cursor_.take('s'));
    return aIdentifier::mk(alloc_, argument<const char*>());
  }

  template <class T>
  T argument() {
    require(!arguments_.empty() && std::holds_alternative<T>(arguments_.front()));
    const T value = std::get<T>(arguments_.front());
    arguments_ = arguments_.subspan(1);
    return value;
  }

  IovAllocator* alloc_;
  TextCursor cursor_;
  std::span<const TemplateArgument> arguments_;
};

}  // namespace

sAnyval* build_from_template(IovAllocator* alloc, const char* text,
                             std::span<const TemplateArgument> arguments) {
  try {
    return Builder(alloc, text, arguments).datum();
  } catch (const BadTemplate&) {
    return nullptr;
  }
}

}  // namespace rekon
