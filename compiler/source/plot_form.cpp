// A plot becomes a call of "-DoPlot" that is handed, for each trace, a way to compute its points.
#include "compiler/source/compiler.h"
#include "compiler/source/source_compiler.h"
#include "interfaces/reserved_records.h"
#include "platform/values/machine_stack.h"
#include "platform/values/replacer.h"
#include "platform/values/units.h"

namespace rekon {
namespace {

constexpr double kNoValue = 2e307;  // The plot function's mark of a field that was left empty.
constexpr int kAxisArgument = 10;

// Appends names depth first, from left to right, and leaves duplicates in. For (f x (g y)) it
// gives x, y without heads and f, x, g, y with them. A head that is itself a list is walked in
// either case.
void gather_names(sAnyval* source, bool heads_too, ChainBuilder& names) {
  if (is<sIdentifier>(source)) names.append(source);
  const auto* list = as<sList>(source);
  if (list == nullptr) return;
  check_machine_stack();
  const bool skip_head = !heads_too && is<sIdentifier>(list_nth(list->_list, 0));
  for (sAnyval* element : elements(skip_head ? list->_list->_tl : list->_list)) {
    gather_names(element, heads_too, names);
  }
}

bool is_range(sAnyval* value) { return is<sRange>(value_part(value)); }
// A name counts as a plot variable when the environment binds it to this very string.
bool is_plot_variable(sAnyval* value) {
  return is<sString>(value) && as<sString>(value)->text() == "-plotvar";
}

LocationTag location_of(const sAnyval* value) {
  if (const auto* call = as<sApply>(value)) return call->_error;
  if (const auto* graphics = as<sGraphicsList>(value)) return graphics->_error;
  if (const auto* error = as<sError>(value)) return error->_error;
  return ErrorTagOf(value);
}

}  // namespace

// Builds the source of one long call and compiles it at the end. The arguments go by position, so
// the order of the loops, and of the indices within each, must stay as it is.
sAnyval* SourceCompiler::CompilePlot(const Form& form) {
  const Replacer filler(alloc_);
  ChainBuilder call(alloc_);
  call.append(aIdentifier::mk(alloc_, "-DoPlot"));
  // Each limit is wrapped in a lambda without parameters, so it is computed only when that is
  // called. An empty limit becomes a one, which the flags that follow tell from a limit really
  // written as one.
  for (int k : {6, 5, 4, 3}) {
    sAnyval* limit = is_placeholder(form[k]) ? sComplexOne : form[k];
    call.append(filler.Replace("(%lambda () %replace0)", limit));
  }
  // The flags run upwards while the limits above run downwards. If only form[3] is empty, they are
  // 1, 0, 0, 0.
  for (int k : {3, 4, 5, 6}) call.append(is_placeholder(form[k]) ? sComplexOne : sComplexZero);
  for (int k : {11, 12, 13, 14}) {
    call.append(is_placeholder(form[k]) ? make_number(alloc_, kNoValue) : form[k]);
  }
  for (int k : {7, 8, 9, 10}) call.append(form[k]);
  call.append(CompilePlotAxes(form));
  for (int k : {1, 16, 17, 15, 18, 19, 20, 21}) call.append(form[k]);
  return Compile(call.list(form.location));
}

// The source of the list of traces, the last one first. The last axis serves for any that lack one.
sAnyval* SourceCompiler::CompilePlotAxes(const Form& form) const {
  const auto* axes = as<sList>(form[0]);
  const auto* range_elements = as<sList>(form[2]);
  if (axes == nullptr || axes->_list == nullptr || range_elements == nullptr) {
    ThrowError("missing operand", form.location);
  }
  // Only the first axis decides this, so a placeholder further on is replaced only if the first is
  // one too.
  const bool unnamed = is_placeholder(axes->_list->_hd);
  const sCons* axis = axes->_list;
  sCons* traces = nullptr;
  for (sAnyval* range_element : elements(range_elements->_list)) {
    // With axes a, b and elements p, q, r the pairs are a-p, b-q, b-r, and the list ends up as r,
    // q, p. Axes beyond the number of elements are ignored.
    traces = Cons::mk(alloc_, CompilePlotAxis(axis->_hd, range_element, unnamed), traces);
    if (axis->_tl != nullptr) axis = axis->_tl;
  }
  return aList::mk(alloc_, Cons::mk(alloc_, mkList_sUnIdent, traces));
}

// The source of one trace: a pair of its kind and of what that kind needs.
sAnyval* SourceCompiler::CompilePlotAxis(sAnyval* axis, sAnyval* range_element,
                                         bool unnamed) const {
  if (unnamed && is_placeholder(axis)) {  // Plotting f(x) against nothing plots it against x.
    const auto* call = as<sList>(range_element);
    const bool unary = call != nullptr && list_length(call->_list) == 2;
    // The call must have exactly one argument, and that a plain name: f(x) passes, while f(2),
    // f(x, y) and f(g(x)) throw.
    const auto* argument = unary ? as<sIdentifier>(list_nth(call->_list, 1)) : nullptr;
    if (argument == nullptr) ThrowError("undefined", 0, kAxisArgument);
    axis = aIdentifier::mk(alloc_, argument->_name);
  }

  // Names from both coordinates are looked up together, each once. Without an environment nothing
  // is found, and the trace gets kind 0.
  const auto names_bound_to = [&](bool (*wanted)(sAnyval*), bool heads_too) -> sCons* {
    if (environment_ == nullptr) return nullptr;
    ChainBuilder names(alloc_), chosen(alloc_);
    for (sAnyval* coordinate : {axis, range_element}) gather_names(coordinate, heads_too, names);
    for (sAnyval* name : elements(UniqueifyList(alloc_, names.cells(), nullptr))) {
      if (wanted(environment_->lookup(text_of(as<sIdentifier>(name))))) chosen.append(name);
    }
    return chosen.cells();
  };
  sCons* ranges = names_bound_to(is_range, /*heads_too=*/true);
  sCons* variables = names_bound_to(is_plot_variable, /*heads_too=*/false);
  // A placeholder can be bound as a plot variable too. It stays among the lambda's parameters
  // below but does not count towards the limit of one named variable.
  ChainBuilder named(alloc_);
  for (sAnyval* variable : elements(variables)) {
    if (!is_placeholder(variable)) named.append(variable);
  }
  if (list_length(named.cells()) > 1) ThrowError("undefined", location_of(range_element));

  const Replacer filler(alloc_);
  // Kind 1 hands over the ranges and a lambda whose parameters have the same names, so inside it
  // each name means a value passed in and no longer the range.
  if (ranges != nullptr && named.cells() == nullptr) {
    return filler.Replace(
        "(%mkPair 1 (%mkPair %replace0 (%lambda %replace1 (%mkPair %replace2 %replace3))))",
        aList::mk(alloc_, Cons::mk(alloc_, mkList_sUnIdent, ranges)), aList::mk(alloc_, ranges),
        axis, range_element);
  }
  // Kind 2 passes the variable's name as a literal, since it has no value to compute, beside a
  // lambda that takes the variable.
  if (ranges == nullptr && named.cells() != nullptr) {
    return filler.Replace(
        "(%mkPair 2 (%mkPair (%COMPILE_LITERAL %replace0)"
        "                    (%lambda %replace1 (%mkPair %replace2 %replace3))))",
        named.list(), aList::mk(alloc_, variables), axis, range_element);
  }
  // Reached when neither ranges nor a named variable were found, and also when both were.
  return filler.Replace("(%mkPair 0 (%mkPair (%lambda () %replace0) (%lambda () %replace1)))", axis,
                        range_element);
}

}  // namespace rekon
