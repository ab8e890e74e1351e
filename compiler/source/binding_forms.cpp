// The forms that make variables: lambda, let and local assignment.
#include "compiler/source/source_compiler.h"
#include "platform/values/machine_stack.h"

namespace rekon {
namespace {

constexpr const char* kCannotBeDefined = "cannot be defined";

}  // namespace

// `flags` are those that the lambda's markers ask for.
sAnyval* SourceCompiler::CompileLambda(std::uint32_t flags, sAnyval* parameters, sAnyval* body) {
  const auto* names = as<sList>(parameters);
  if (names == nullptr) ThrowError(kCannotBeDefined);
  for (const sAnyval* name : elements(names->_list)) {
    if (!is<sIdentifier>(name)) ThrowError(kCannotBeDefined, names->_error);
  }

  Scopes::Function scope(scopes_);
  CodeList variables(*this);
  for (const sCons* cell = names->_list; cell != nullptr; cell = cell->_tl) {
    const auto* name = static_cast<const sIdentifier*>(cell->_hd);
    if (is_placeholder(name)) ThrowError("missing operand", name->_error);
    if (name->name() == rest_STRING) {
      if (list_length(cell->_tl) != 1) ThrowError(kCannotBeDefined);
      flags |= kLambdaVariadic;
    } else {
      sIdentifier* variable = scope.bind(name);
      if (making_code_) Releasable(variable);
      variables.append(variable);
    }
  }
  ReleasableCells(variables.cells());
  sAnyval* compiled = scope.enclose(Compile(body));
  return MakeFunction(variables.cells(), compiled, body, flags, scope.locals());
}

// The lambda flags that a marker, or a list of markers, asks for.
std::uint32_t SourceCompiler::MarkerFlags(const sAnyval* marker) const {
  if (is_named(marker, kIgnoreVectorizeMarker)) return kLambdaIgnoresVectorize;
  // It concerns names that already have a place in an outer frame, and none has one at this stage.
  if (is_named(marker, "-LocalScoping")) return 0;
  const auto* markers = as<sList>(marker);
  if (markers == nullptr) ThrowError(kCannotBeDefined);
  check_machine_stack();
  std::uint32_t flags = 0;
  for (const sAnyval* element : elements(markers->_list)) flags |= MarkerFlags(element);
  return flags;
}

// Each name is bound just before its own right side is compiled, so that a right side sees its own
// name, which lets a function call itself, and the names before it, but none after it.
sAnyval* SourceCompiler::CompileLet(sAnyval* definitions, sAnyval* body) {
  if (!is<sList>(definitions)) ThrowError("NoDefnListInLet");
  Scopes::Block scope(scopes_);
  CodeList defns(*this);
  for (sAnyval* definition : elements(as<sList>(definitions)->_list)) {
    const auto* sides = as<sList>(definition);
    if (sides == nullptr) ThrowError("NoListInDefn");
    if (list_length(sides->_list) != 2) ThrowError("DefnListLengthNot2", sides->_error);
    const auto* name = as<sIdentifier>(list_nth(sides->_list, 0));
    if (name == nullptr) ThrowError("LHSOfDefnNotIdentifier");
    sIdentifier* variable = scope.bind(name);
    sAnyval* source = list_nth(sides->_list, 1);
    sAnyval* value = Compile(source);
    if (making_code_) {
      sDefn* defn = Defn::mk(alloc_, variable, source);
      defn->_compiled_value = value;
      defns.append(defn);
    }
  }
  sAnyval* compiled = Compile(body);
  if (defns.cells() == nullptr) return compiled;
  return aLet::mk(alloc_, defns.cells(), compiled, list_length(defns.cells()) + 1);
}

// The value is compiled before the name becomes a local, so it sees the name's earlier meaning.
sAnyval* SourceCompiler::CompileLocalAssign(const Form& form) {
  const sIdentifier* name = assigned_name(form[0]);
  if (name == nullptr) ThrowError(kCannotBeDefined, form.location);
  sAnyval* value = Compile(form[1]);
  scopes_.AddLocal(name);
  return Make<aLocalAssign>(Compile(form[0]), value);
}

}  // namespace rekon
