#include "compiler/source/source_compiler.h"

#include "compiler/source/record_pool.h"
#include "compiler/tree/driver.h"
#include "platform/values/machine_stack.h"
#include "platform/values/numbers.h"
#include "platform/values/shared.h"
#include "support/font_prefix.h"

namespace rekon {

sAnyval* SourceCompiler::CompileProgram(sAnyval* source, bool wrap) {
  const Scopes::Function top_level(scopes_);
  sAnyval* program = top_level.enclose(Compile(source));
  if (sCons* locals = top_level.locals()) program = BindTemporaries(program, locals);
  if (IsTreeCompilerBusy() || (!wrap && free_name_list_ == nullptr)) return program;
  return MakeFunction(free_name_list_, program, nullptr, 0, nullptr);
}

sCons* SourceCompiler::FreeNames(IovAllocator* alloc, sAnyval* source) {
  SourceCompiler scan(alloc, nullptr, /*making_code=*/false);
  if (!scan.FindPlainFreeNames(source)) scan.CompileProgram(source, /*wrap=*/true);
  return scan.free_name_list_;
}

// Names that are assigned outside every lambda get one to live in.
sAnyval* SourceCompiler::BindTemporaries(sAnyval* program, sCons* locals) const {
  records_kept_ = true;  // The code of the lambda keeps the program as its source.
  return aApply::mk(alloc_, MakeFunction(nullptr, program, program, 0, locals), nullptr);
}

// Parts are always compiled in a stated order, since that fixes what their names mean.
sAnyval* SourceCompiler::Compile(sAnyval* source) {
  check_machine_stack();
  if (auto* list = as<sList>(source)) return CompileList(list);
  if (auto* name = as<sIdentifier>(source)) return CompileIdentifier(name, Role::kPlain, 0);
  if (const auto* pair = as<sPair>(source)) {
    sAnyval* first = Compile(pair->_first);
    return Make<aPair>(first, Compile(pair->_second));
  }
  if (const auto* united = as<sUnitedValue>(source)) {
    if (!united_values_on()) return Compile(united->_value);
    sAnyval* unit = Compile(united->_unit);
    return Make<aUnitedValue>(unit, Compile(united->_value));
  }
  if (auto* big = as<sBigComplex>(source)) {
    return Make<aSymbolicSwitch>(big, ConvertBigComplex2ComplexTrunc(alloc_, big));
  }
  return source;
}

sAnyval* SourceCompiler::CompileList(sList* list) {
  if (list->_list == nullptr) return make_number(alloc_, 0);
  const Form form{list->_list->_hd, list->_list->_tl, list->_error};
  if (const auto* keyword = as<sIdentifier>(form.head)) {
    // Only a name that ends in "if" can be the keyword, behind any font prefix.
    if (keyword->name().ends_with("if") &&
        std::string_view(skip_font_prefix(text_of(keyword))) == "if") {
      return CompileIf(form);
    }
    if (FormCompiler compile = FindSpecialForm(keyword->name(), list_length(form.arguments))) {
      return compile(*this, form);
    }
    if (sList* chain = RewriteComparisonChain(list); chain != list) return Compile(chain);
  }
  return CompileApplication(form);
}

sAnyval* SourceCompiler::CompileApplication(const Form& form) {
  const sCons* arguments = form.arguments;
  if (is_named(form.head, "-DoSketch")) {
    arguments = cAppendToList(alloc_, arguments, make_list(alloc_, CWD_sUnIdent));
  } else if (is_named(form.head, colref_STRING) && !state_.symbolic &&
             list_length(arguments) == 2) {
    arguments = make_list(alloc_, form[0], CountedFromOrigin(form[1]));
  }
  sAnyval* function = CompileAs(Role::kFunction, form.head, form.location);
  sCons* compiled = CompileArguments(arguments);
  ReleasableCells(compiled);
  sApply* call = Make<aApply>(function, compiled, form.location);
  Releasable(call);
  return call;
}

sCons* SourceCompiler::CompileArguments(const sCons* sources) {
  CodeList compiled(*this);
  for (sAnyval* source : elements(sources)) compiled.append(Compile(source));
  return compiled.cells();
}

sAnyval* SourceCompiler::CompileWith(bool CompileState::*flag, bool on, sAnyval* source) {
  const SavedValue saved(state_.*flag, on);
  return Compile(source);
}

sLambda* SourceCompiler::MakeFunction(sCons* parameters, sAnyval* body, sAnyval* source,
                                      std::uint32_t flags, sCons* locals) const {
  if (!making_code_) return nullptr;
  const int size = list_length(parameters) + list_length(locals);
  sLambda* lambda = aLambda::mk(alloc_, parameters, body, source, nullptr, size, 0, flags, locals);
  // The tree compiler takes a lambda of code, or one that calls itself compiled, as a value.
  if ((body != nullptr && body->type == tAnyvalVec) || (flags & kLambdaCompiledUnit) != 0) {
    records_kept_ = true;
  } else {
    Releasable(lambda);
  }
  return lambda;
}

void SourceCompiler::ReleaseRecords(const sAnyval* program, const sAnyval* code) {
  if (records_kept_ || code == nullptr || code == program) return;
  const auto* lambda = as<sLambda>(code);
  const sAnyval* body = lambda != nullptr ? lambda->_body : code;
  if (body == nullptr || body->type != tAnyvalVec) return;  // The code of an error, or none.
  for (std::size_t i = 0; i < releasable_count_; ++i) {
    const auto [record, size] = releasable_[i];
    if (!KeepForReuse(record, size)) alloc_->gcFree(record);
  }
  releasable_count_ = 0;
}

// A finished value, quoted if the tree compiler could take it for a piece of program.
sAnyval* SourceCompiler::AsConstant(sAnyval* value) const {
  switch (value != nullptr ? value->type : AUnknown) {
    case Num:
    case BigComplex:
    case Str:
    case SymExpr:
    case Mat:
    case Rng:
    case Unit:
    case UnitedValue:
    case Lam:
    case Component:
    case Err:
      return value;
    default:
      return aEvalLiteral::mk(alloc_, value);
  }
}

void SourceCompiler::ThrowError(const char* message, LocationTag location, int argument) const {
  throw CompileError{aError::mk(alloc_, message, location, argument)};
}

}  // namespace rekon
