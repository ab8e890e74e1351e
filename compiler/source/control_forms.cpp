// Conditionals, loops, traps, sequences and subscripts.
#include "compiler/source/compiler.h"
#include "compiler/source/source_compiler.h"
#include "runtime/conditional.h"
#include "support/sexp.h"

namespace rekon {
namespace {

constexpr const char* kNotAList = "Argument to sequence must be a list.";

}  // namespace

// The count is checked before any part is read, so the three subscripts below always have an
// argument. Without code making the result is null, but all three parts have still been compiled,
// which gathers their free names.
sAnyval* SourceCompiler::CompileIf(const Form& form) {
  if (const int count = list_length(form.arguments); count != 3) {
    ThrowError(count < 3 ? "too few arguments" : "too many arguments", form.location);
  }
  sAnyval* condition = Compile(form[0]);
  sAnyval* then_value = Compile(form[1]);
  sAnyval* else_value = Compile(form[2]);
  return making_code_ ? MakeIfOpCode(alloc_, condition, then_value, else_value, 0) : nullptr;
}

// The clauses are pairs of a value and a condition; the first element that is no pair ends them.
sAnyval* SourceCompiler::CompileIfBlock(sAnyval* clauses, sAnyval* otherwise) {
  if (!is<sList>(clauses)) ThrowError(kNotAList);
  CodeList compiled(*this);
  for (const sAnyval* element : elements(as<sList>(clauses)->_list)) {
    const auto* clause = as<sPair>(element);
    if (clause == nullptr) break;
    // Compiled in a statement of its own because C++ leaves the order of evaluating call arguments
    // open. This way the condition's free names are always met before those of its value, although
    // the value comes first in the pair.
    sAnyval* condition = Compile(clause->_second);
    compiled.append(Make<aPair>(Compile(clause->_first), condition));
  }
  return Make<aIfBlock>(compiled.cells(), Compile(otherwise));
}

sAnyval* SourceCompiler::CompileWhile(sAnyval* test, sAnyval* body) {
  // Entered before the test is compiled and left on return, so both the test and the body are
  // compiled inside the loop.
  const Scopes::Loop loop(scopes_, {test, body});
  sAnyval* compiled_test = Compile(test);
  return Make<aWhile>(compiled_test, Compile(body));
}

// `break_condition` may be null.
sAnyval* SourceCompiler::CompileFor(sAnyval* variable, sAnyval* range, sAnyval* body,
                                    sAnyval* break_condition) {
  const auto* name = as<sIdentifier>(variable);
  // A bad variable does not throw: the result is an error value placed at the variable, and
  // neither the range nor the body is compiled.
  if (name == nullptr || is_placeholder(name)) {
    return Make<aError>("not a name", ErrorTagOf(variable));
  }
  // Compiled before the variable becomes a local, so a use of the same name inside the range does
  // not mean this loop's own variable.
  sAnyval* compiled_range = CompileNumericEval(range);
  sIdentifier* local = scopes_.AddLocal(name);
  const Scopes::Loop loop(scopes_, {body, break_condition});
  sAnyval* compiled_body = Compile(body);
  return Make<aFor>(local, compiled_range, compiled_body, Compile(break_condition));
}

sAnyval* SourceCompiler::CompileOnError(sAnyval* fallback, sAnyval* guarded) {
  // The fallback goes first, in its own statement, to fix the order in which free names are met.
  sAnyval* compiled_fallback = Compile(fallback);
  return Make<aOnError>(compiled_fallback, Compile(guarded));
}

sAnyval* SourceCompiler::CompileSequence(const Form& form) {
  // All the statements sit in one list, which is the form's single operand.
  const auto* statements = as<sList>(form[0]);
  if (statements == nullptr) ThrowError(kNotAList, form.location);
  return Make<aSequence>(CompileArguments(statements->_list));
}

// Gives source that the caller must still compile. It carries the location of the index itself,
// not that of the whole subscript.
sAnyval* SourceCompiler::CountedFromOrigin(sAnyval* index) const {
  return ListAt(ErrorTagOf(index), originate_sUnIdent, index, ORIGIN_sUnIdent);
}

sAnyval* SourceCompiler::CompileSubscript(const Form& form) {
  const auto* subscripts = as<sList>(form[1]);
  if (subscripts == nullptr) ThrowError("Subscript list not found");

  // Here the call is built as source, with ORIGIN subtracted from each index inside a numeric
  // evaluation, and then compiled as a whole. This path returns before the limit of two subscripts
  // is applied.
  if (state_.symbolic) {
    sCons* offsets = list_map(alloc_, subscripts->_list, [&](sAnyval* index) -> sAnyval* {
      if (is_named(index, dotdot_STRING)) return aSymbolicExpression::mk(alloc_, "MAT_COL");
      return sexp_build(alloc_, "(-NUMERIC_EVAL (-sub %a ORIGIN))", index);
    });
    return Compile(sexp_build(alloc_, "(-symbolic_subscript %a ORIGIN ^%c)", form[0], offsets));
  }

  sAnyval* matrix = Compile(form[0]);
  if (list_length(subscripts->_list) > 2) ThrowError("too many subscripts", form.location);
  CodeList indices(*this);
  for (sAnyval* index : elements(subscripts->_list)) {
    // A whole-range mark is no number to count from the origin, so it is passed on as it stands.
    indices.append(is_named(index, dotdot_STRING) ? index : Compile(CountedFromOrigin(index)));
  }
  return Make<aSubscript>(matrix, Make<aList>(indices.cells(), subscripts->_error), form.location);
}

}  // namespace rekon
