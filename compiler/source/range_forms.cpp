// Ranges, and sums and products over them.
#include "compiler/source/compiler.h"
#include "compiler/source/source_compiler.h"
#include "platform/values/shared.h"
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
sAnyval* SourceCompiler::CompileRangeOperator(const Form& form, sIdentifier* op) {
  sAnyval* range = form[0];
  sAnyval* index = nullptr;
  sAnyval* first = nullptr;
  sCons* rest = nullptr;
  if (sexp_match(range, "(-range (-EQUALS %i %a) %...)", &index, &first, &rest) &&
      first != nullptr) {
    range = IndexRange(first, rest, ErrorTagOf(range));
  } else {
    index = range;
  }
  sAnyval* function = Compile(op);
  CodeList arguments(*this);
  arguments.append(CompileRangeIndex(range));
  arguments.append(CompileLambda(0, ListAt(0, index), form[1]));
  return Make<aApply>(function, arguments.cells(), form.location);
}

// The source of the range of an index. `rest` is the last value, perhaps after a second one;
// without that the index counts upwards, whatever the last value is.
sAnyval* SourceCompiler::IndexRange(sAnyval* first, sCons* rest, LocationTag at) const {
  const int count = list_length(rest);
  if (count < 1) ThrowError("too few arguments", at);
  if (count > 2) ThrowError("too many arguments", at);
  if (count == 2) return ListAt(at, mkRange_sUnIdent, first, list_nth(rest, 1), rest->_hd);

  const auto upwards_from = [&](sAnyval* start) {
    return ListAt(at, mkRange_sUnIdent, start, rest->_hd,
                  ListAt(at, plus_sUnIdent, start, sComplexOne));
  };
  if (!is<sList>(first)) return upwards_from(first);
  sIdentifier* computed_once = NewTemporaryName();
  return sexp_build(alloc_, "(-let ((%a %a)) %a)", computed_once, first,
                    upwards_from(computed_once));
}

sAnyval* SourceCompiler::CompileRangeIndex(sAnyval* range) {
  return CompileAllProtected(Role::kRangeIndex, range);
}

}  // namespace rekon
