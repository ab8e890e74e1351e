// What a name means: a fixed value, a variable, a value from outside, or else a free name.
#include <string>

#include "compiler/source/function_lookup.h"
#include "compiler/source/source_compiler.h"
#include "compiler/tree/driver.h"
#include "platform/values/shared.h"
#include "support/suffixes.h"

namespace rekon {

// The text of a name with the marks of its use. It is put together outside collector memory, so
// that a name that was met before costs nothing.
class SourceCompiler::MarkedName {
 public:
  explicit MarkedName(const sIdentifier* name) : name_(name) {}

  void add(std::string_view mark) {
    if (marked_.empty()) marked_ = text_of(name_);
    marked_ += mark;
  }

  const char* text() const { return marked_.empty() ? text_of(name_) : marked_.c_str(); }

  // A text that the collector keeps: that of the name itself, while it has no marks.
  sString* string(IovAllocator* alloc) const {
    return marked_.empty() ? name_->_name : aString::shared(alloc, marked_);
  }

 private:
  const sIdentifier* name_;
  std::string marked_;  // Empty until the first mark.
};

// `call` is the place of the call whose head `source` is.
sAnyval* SourceCompiler::CompileAs(Role role, sAnyval* source, LocationTag call) {
  auto* name = as<sIdentifier>(source);
  return name != nullptr ? CompileIdentifier(name, role, call) : Compile(source);
}

sAnyval* SourceCompiler::CompileIdentifier(sIdentifier* name, Role role, LocationTag call) {
  if (sAnyval* special = CompileSpecialName(name)) return special;
  // The range of a sum has the name of the sum's own index, and always comes from outside.
  if (role == Role::kRangeIndex) return CompileOutsideName(name, role, call);
  if (sIdentifier* variable = scopes_.ScopeFind(name)) return variable;
  sAnyval* outside = CompileOutsideName(name, role, call);
  if (role == Role::kFunction || state_.symbolic) return outside;
  return scopes_.read_from_outside(name, outside);
}

// Null for an ordinary name; so a special one has its record even where no code is made.
sAnyval* SourceCompiler::CompileSpecialName(sIdentifier* name) const {
  const std::string_view text = name->name();
  if (text == not_available_STRING) return aEvalLiteral::mk(alloc_, not_available_sUnIdent);
  if (text == placeholder_STRING) ThrowError("missing operand", name->_error);
  if (text == static_env_STRING) return sComplexOne;
  if (text == dotdot_STRING) return name;
  if (text == BREAK_STRING) return aBreak::mk(alloc_);
  if (text == continue_STRING) return aContinue::mk(alloc_);
  return nullptr;
}

sAnyval* SourceCompiler::CompileOutsideName(const sIdentifier* name, Role role, LocationTag call) {
  MarkedName text(name);
  sAnyval* value = nullptr;
  if (IsTreeCompilerBusy()) {
    // This is the calling form of a built-in function, which sees only other built-in functions.
    const sUfxFuncInfo* descriptor = nullptr;
    LookupBuiltInFunction(nullptr, text.text(), &descriptor);
    if (descriptor != nullptr) value = aFunction::mk(alloc_, descriptor);
  } else {
    if (state_.symbolic) text.add(s_suffix);
    if (role == Role::kFunction) text.add(f_suffix);
    if (environment_ != nullptr) value = environment_->lookup(text.text());
    if (state_.symbolic && is<sIdentifier>(value)) value = nullptr;
  }
  if (value == nullptr) return FreeName(text, name->_error);
  auto* function = as<sFunction>(value);
  return function != nullptr ? WrapFunctionInLambda(function, call) : AsConstant(value);
}

// The parameter that will bring the value of `name` at run time, marked with how it is used here.
sIdentifier* SourceCompiler::FreeName(MarkedName& name, LocationTag location) {
  if (state_.range_protected) {
    const bool whole =
        state_.protected_names == nullptr || state_.protected_names->find(name.text());
    name.add(whole ? r_suffix : rf_suffix);
  }
  if (state_.raw_error) name.add(re_suffix);
  if (state_.matrix_definition) name.add(md_suffix);

  if (sIdentifier* const* known = free_names_.find(name.text())) return *known;
  sIdentifier* parameter = aIdentifier::mk(alloc_, name.string(alloc_), location);
  free_name_list_ = Cons::mk(alloc_, parameter, free_name_list_);
  free_names_.insert(text_of(parameter), parameter);
  return parameter;
}

sIdentifier* SourceCompiler::NewTemporaryName() const {
  static std::uint64_t count = 0;
  return aIdentifier::mk(alloc_, "-templocal" + std::to_string(count++));
}

// A function with hidden arguments becomes a lambda of the visible ones that supplies the others.
sAnyval* SourceCompiler::WrapFunctionInLambda(sFunction* function, LocationTag call) {
  const sCons* hidden = function->data._hidden_args;
  if (function->_arity == 0 || hidden == nullptr) return function;

  ChainBuilder visible(alloc_);
  for (int n = function->_arity - list_length(hidden); n > 0; --n) {
    visible.append(NewTemporaryName());
  }
  sAnyval* head = function;
  if (state_.symbolic) head = aSymbolicExpression::mk(alloc_, function->name());
  sList* body =
      ChainBuilder(alloc_).append(head).append_all(visible.cells()).append_all(hidden).list(call);
  return CompileLambda(kLambdaIgnoresVectorize, visible.list(), body);
}

// Of the free names in `source`, those in the list `names` may be ranges, and no others.
sAnyval* SourceCompiler::CompileProtected(const sAnyval* names, sAnyval* source) {
  IdentifierMap<bool> listed(alloc_);
  for (const sAnyval* element : elements(is<sList>(names) ? as<sList>(names)->_list : nullptr)) {
    if (const auto* name = as<sIdentifier>(element)) listed.insert(text_of(name), true);
  }
  const SavedValue saved(state_.protected_names, &listed);
  return CompileWith(&CompileState::range_protected, true, source);
}

sAnyval* SourceCompiler::CompileAllProtected(Role role, sAnyval* source) {
  const SavedValue saved_names(state_.protected_names, nullptr);
  const SavedValue saved_flag(state_.range_protected, true);
  return CompileAs(role, source);
}

}  // namespace rekon
