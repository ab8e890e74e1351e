// Ranges, and sums and products over them.
#include "compiler/source/compiler.h"
#include "compiler/source/source_compiler.h"
#include "support/sexp.h"

namespace rekon {

// `second` may be null. The constructor takes it last.
sAnyval* SourceCompiler::CompileRange(sAnyval* first, sAnyval* second, sAnyval* last,
                                      LocationTag location) {
  return Compile(second != nullptr ? ListAt(location, mkRange_sUnIdent, first, last, second)
                                   : ListAt(location, mkRange_sUnIdent, first, last));
}

// Gives (op range (-lambda (index) body)). The range is written out with its index, or else is a
// range variable, whose name also serves as the index.
sAnyval* SourceCompiler::CompileRangeOperator(sAnyval* range, sAnyval* body, sIdentifier* op) {
  sAnyval* index = nullptr;
  sAnyval* first = nullptr;
  sCons* rest = nullptr;
  if (sexp_match(range, "(-range (-EQUALS %i %a) %...)", &index, &first, &rest) &&
      first != nullptr) {
    const int count = list_length(rest);
    if (count < 1) ThrowError("too few arguments", ErrorTagOf(range));
    if (count > 2) ThrowError("too many arguments", ErrorTagOf(range));
    sAnyval* second = count == 2 ? rest->_hd : sexp_build(alloc_, "(-plus %a 1)", first);
    range = sexp_build(alloc_, "(-mkRange %a %a %a)", first, list_nth(rest, count - 1), second);
  } else {
    index = range;
  }
  sAnyval* function = Compile(op);
  sAnyval* whole_range = CompileAllProtected(Role::kRangeIndex, range);
  sAnyval* term = CompileLambda(nullptr, ListAt(0, index), body);
  return aApply::mk(alloc_, function, make_list(alloc_, whole_range, term), op->_error);
}

}  // namespace rekon
