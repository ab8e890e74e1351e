#include <charconv>
#include <string_view>

#include "platform/values/chains.h"
#include "platform/values/names.h"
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

  sAnyval* datum() {
    if (cursor_.take_after_blanks("(")) return list(/*back_quoted=*/false);
    if (cursor_.take("%")) return hole();
    if (cursor_.take("'")) return quoted(datum());
    if (cursor_.take("`")) {
      require(cursor_.take_after_blanks("("));
      return list(/*back_quoted=*/true);
    }
    if (starts_number(cursor_.rest())) return number(cursor_.take_until(" )"));
    const std::string_view name = cursor_.take_until(" .)");
    require(!name.empty());
    return aIdentifier::mk(alloc_, name);
  }

 private:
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
  sAnyval* list(bool back_quoted) {
    const auto element = [&] { return back_quoted ? quoted(datum()) : datum(); };
    ChainBuilder read(alloc_);
    while (!cursor_.take_after_blanks(")")) {
      if (cursor_.take(".")) {
        require(list_length(read.cells()) == 1);
        sAnyval* second = element();
        require(cursor_.take_after_blanks(")"));
        return aPair::mk(alloc_, read.cells()->_hd, second);
      }
      if (cursor_.take(",")) {
        require(back_quoted);
        read.append(datum());
      } else if (cursor_.take("^")) {
        const auto* spliced = as<sList>(datum());
        require(spliced != nullptr);
        read.append_all(spliced->_list);
      } else {
        read.append(element());
      }
    }
    if (!back_quoted) return read.list();
    sAnyval* head = aIdentifier::mk(alloc_, mkListOfUV_sUnIdent->_name);
    return aList::mk(alloc_, Cons::mk(alloc_, head, read.cells()));
  }

  sAnyval* quoted(sAnyval* value) {
    if (is<sComplex>(value)) return value;
    return aList::mk(alloc_, make_list(alloc_, compileliteral_sUnIdent, value));
  }

  // The rest of a directive, after its "%".
  sAnyval* hole() {
    if (cursor_.take("a")) return argument<sAnyval*>();
    if (cursor_.take("m")) return matrix_to_expr(alloc_, argument<sAnyval*>(), false);
    // The list shares the caller's cells, and nobody writes through a list.
    if (cursor_.take("c")) return aList::mk(alloc_, const_cast<sCons*>(argument<const sCons*>()));
    require(cursor_.take("s"));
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
