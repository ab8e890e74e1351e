// What a name means: a fixed value, a variable, a value from outside, or else a free name.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "compiler/source/function_lookup.h"
#include "compiler/source/source_compiler.h"
#include "compiler/tree/driver.h"
#include "platform/values/machine_stack.h"
#include "platform/values/shared.h"
#include "support/fixed_names.h"
#include "support/saved_value.h"
#include "support/suffixes.h"

namespace rekon {

namespace {

// The marks that a name's use adds to it, in the order of their suffixes.
enum Mark : unsigned {
  kSymbolicMark = 1,
  kFunctionMark = 2,
  kWholeRangeMark = 4,
  kNoRangeMark = 8,
  kRawErrorMark = 16,
  kMatrixDefinitionMark = 32,
};

// The text of `name` with `marks`. The same names are met again and again with the same marks, in
// one expression and in the next; so each such text is spelled and shared once, and then found by
// the record of the name's own text. The texts are kept in static memory, where the collector sees
// them, and they keep the records they are found by from being reused.
sString* marked_text(IovAllocator* alloc, sString* name, unsigned marks) {
  struct Entry {
    sString* name;
    sString* marked;
    unsigned marks;
  };
  static constinit std::array<Entry, 256> known{};
  const auto address = reinterpret_cast<std::uintptr_t>(name);
  const auto place = (address >> 4) ^ (address >> 12) ^ (marks * 0x9d);
  Entry& entry = known[place % known.size()];
  if (entry.name == name && entry.marks == marks) return entry.marked;

  static constexpr std::pair<Mark, std::string_view> kSuffixes[] = {
      {kSymbolicMark, s_suffix}, {kFunctionMark, f_suffix},  {kWholeRangeMark, r_suffix},
      {kNoRangeMark, rf_suffix}, {kRawErrorMark, re_suffix}, {kMatrixDefinitionMark, md_suffix},
  };
  std::string text = name->data.val;
  for (const auto& [mark, suffix] : kSuffixes) {
    if ((marks & mark) != 0) text += suffix;
  }
  entry = {name, aString::shared(alloc, text), marks};
  return entry.marked;
}

// The free names of one expression are mostly those of the one before: the same functions, met
// at the same place of an expression of the same shape, with the same marks. Their parameters, and
// the cells of the list they are gathered in, which shares its older part with the lists of earlier
// expressions, are made once and then found here. Nothing writes to a parameter or to its list
// once it is made, so the one record serves every code and every scan that names it alike; within
// one compilation, names of different texts are still different records. The records are kept in
// static memory, where the collector sees them.
sIdentifier* lasting_parameter(IovAllocator* alloc, sString* text, LocationTag location) {
  static constinit std::array<sIdentifier*, 256> known{};
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto place =
      (address >> 4) ^ (address >> 12) ^ (static_cast<std::uint32_t>(location) * 0x9dU);
  sIdentifier*& entry = known[place % known.size()];
  if (entry == nullptr || entry->_name != text || entry->_error != location) {
    entry = aIdentifier::mk(alloc, text, location);
  }
  return entry;
}

sCons* lasting_cell(IovAllocator* alloc, sIdentifier* head, sCons* tail) {
  static constinit std::array<sCons*, 256> known{};
  const auto first = reinterpret_cast<std::uintptr_t>(head);
  const auto rest = reinterpret_cast<std::uintptr_t>(tail);
  const auto place = (first >> 4) ^ (first >> 12) ^ (rest >> 4) ^ (rest >> 13);
  sCons*& entry = known[place % known.size()];
  if (entry == nullptr || entry->_hd != head || entry->_tl != tail)
    entry = Cons::mk(alloc, head, tail);
  return entry;
}

}  // namespace

// A name with the marks of its use.
class SourceCompiler::MarkedName {
 public:
  MarkedName(IovAllocator* alloc, const sIdentifier* name) : alloc_(alloc), name_(name) {}

  void add(Mark mark) {
    marks_ |= mark;
    marked_ = nullptr;
  }

  const char* text() { return string()->data.val; }

  // A text that the collector keeps: that of the name itself, while it has no marks.
  sString* string() {
    if (marks_ == 0) return name_->_name;
    if (marked_ == nullptr) marked_ = marked_text(alloc_, name_->_name, marks_);
    return marked_;
  }

 private:
  IovAllocator* alloc_;
  const sIdentifier* name_;
  unsigned marks_ = 0;
  sString* marked_ = nullptr;  // Of the present marks, once asked for.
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
  if (!kSpecialNames.contains(text)) return nullptr;
  if (text == not_available_STRING) return aEvalLiteral::mk(alloc_, not_available_sUnIdent);
  if (text == placeholder_STRING) ThrowError("missing operand", name->_error);
  if (text == static_env_STRING) return sComplexOne;
  if (text == dotdot_STRING) return name;
  if (text == BREAK_STRING) return aBreak::mk(alloc_);
  if (text == continue_STRING) return aContinue::mk(alloc_);
  return nullptr;
}

sAnyval* SourceCompiler::CompileOutsideName(const sIdentifier* name, Role role, LocationTag call) {
  MarkedName text(alloc_, name);
  sAnyval* value = nullptr;
  if (IsTreeCompilerBusy()) {
    // This is the calling form of a built-in function, which sees only other built-in functions.
    const sUfxFuncInfo* descriptor = nullptr;
    LookupBuiltInFunction(nullptr, text.text(), &descriptor);
    if (descriptor != nullptr) value = aFunction::mk(alloc_, descriptor);
  } else {
    if (state_.symbolic) text.add(kSymbolicMark);
    if (role == Role::kFunction) text.add(kFunctionMark);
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
    // The list that a definition brings is empty, and names nothing: the marked text, which can
    // be costly to spell, is not needed to see that.
    const IdentifierMap<bool>* listed = state_.protected_names;
    const bool whole = listed == nullptr || (!listed->empty() && listed->find(name.text()));
    name.add(whole ? kWholeRangeMark : kNoRangeMark);
  }
  if (state_.raw_error) name.add(kRawErrorMark);
  if (state_.matrix_definition) name.add(kMatrixDefinitionMark);

  if (sIdentifier* const* known = free_names_.find(name.text())) return *known;
  sIdentifier* parameter;
  if (IsTreeCompilerBusy()) {
    // The code of this compilation goes into that of the one under way, which tells variables
    // apart by their records: a record of its own keeps the name from meaning any of those.
    parameter = aIdentifier::mk(alloc_, name.string(), location);
    free_name_list_ = Cons::mk(alloc_, parameter, free_name_list_);
  } else {
    parameter = lasting_parameter(alloc_, name.string(), location);
    free_name_list_ = lasting_cell(alloc_, parameter, free_name_list_);
  }
  free_names_.insert(text_of(parameter), parameter);
  return parameter;
}

// Most expressions are calls of named functions on names, numbers and other such calls, and most
// definitions hand such an expression to a lambda of the defined name, in a (-RANGE_LOOP_PROTECT ()
// ...). Their free names are found here by a walk that costs far less than compiling them.
//
// It meets the names in the order in which Compile meets them: a call's head before its arguments,
// and these from the first; a lambda's parameters before its body. What Compile makes of each name
// is then fixed by the shape alone. A name that a parameter of an enclosing lambda spells is that
// variable. Any other is free: a head gets the function mark, every name inside a protection of no
// names gets the mark of no range, and nothing else switches a mark on. Nothing is looked up, as a
// scan has no environment. Empty lists and atoms other than names name nothing there either.
//
// The walk takes in no name before it has seen the whole expression to be of that shape, and
// leaves every other one to Compile whole: the keyword of any other special form, with any other
// number of arguments, or with parameters that are no plain names; an "if"; a comparison chain and
// the calls whose arguments Compile changes; a special name, which means something of its own or
// is an error; pairs, united values and big complex numbers. It checks the stack at each list, as
// Compile does.
namespace {

// Whether Compile takes `value`, which is neither a name nor a list, as it is.
bool is_inert(const sAnyval* value) {
  return !is<sPair>(value) && !is<sUnitedValue>(value) && !is<sBigComplex>(value);
}

}  // namespace

struct SourceCompiler::PlainNames {
  struct Use {
    sIdentifier* name;
    unsigned marks;
  };
  std::array<Use, 64> uses;  // Left unset beyond `count`, as are the parameters.
  std::size_t count = 0;
  std::array<const sIdentifier*, 16> parameters;  // Of the enclosing lambdas.
  std::size_t parameter_count = 0;
  unsigned range_mark = 0;
};

// Whether the name `name` fits the shape above; then it has been added to `names` if it is free.
// A `head` is that of a call.
bool SourceCompiler::ScanPlainName(PlainNames& names, sIdentifier* name, bool head) {
  const char* text = text_of(name);
  if (kSpecialNames.contains(name->name())) return false;
  for (std::size_t i = 0; i < names.parameter_count; ++i) {
    if (std::strcmp(text_of(names.parameters[i]), text) == 0) return true;
  }
  if (names.count == names.uses.size()) return false;
  names.uses[names.count++] = {name, (head ? kFunctionMark : 0U) | names.range_mark};
  return true;
}

// Whether `source` is of the shape above; then its free names, in their order, have been added to
// `names`. Names and other atoms, which most arguments are, are taken in without another call.
bool SourceCompiler::ScanPlain(PlainNames& names, sAnyval* source, int depth) const {
  if (auto* name = as<sIdentifier>(source)) return ScanPlainName(names, name, /*head=*/false);
  if (auto* list = as<sList>(source)) {
    if (list->_list == nullptr) return true;
    constexpr int kMostDepth = 24;
    if (depth == kMostDepth) return false;
    check_machine_stack();
    const sCons* arguments = list->_list->_tl;
    auto* keyword = as<sIdentifier>(list->_list->_hd);
    if (keyword == nullptr) {
      if (!ScanPlain(names, list->_list->_hd, depth + 1)) return false;
    } else {
      const std::string_view text = keyword->name();
      const int argument_count = list_length(arguments);
      if (text == lambda_STRING && argument_count == 2) {
        const auto* parameters = as<sList>(arguments->_hd);
        if (parameters == nullptr) return false;
        const SavedValue saved(names.parameter_count);
        for (const sAnyval* parameter : elements(parameters->_list)) {
          const auto* name = as<sIdentifier>(parameter);
          if (name == nullptr || kSpecialNames.contains(name->name()) ||
              name->name() == rest_STRING || names.parameter_count == names.parameters.size()) {
            return false;
          }
          names.parameters[names.parameter_count++] = name;
        }
        return ScanPlain(names, arguments->_tl->_hd, depth + 1);
      }
      const auto* protected_names = as<sList>(arguments != nullptr ? arguments->_hd : nullptr);
      if (text == range_loop_protect_STRING && argument_count == 2 && protected_names != nullptr &&
          protected_names->_list == nullptr) {
        const SavedValue saved(names.range_mark, unsigned{kNoRangeMark});
        return ScanPlain(names, arguments->_tl->_hd, depth + 1);
      }
      if (text.ends_with("if") || text == "-DoSketch" || text == colref_STRING ||
          FindSpecialForm(text, argument_count) != nullptr ||
          RewriteComparisonChain(list) != list) {
        return false;
      }
      if (!ScanPlainName(names, keyword, /*head=*/true)) return false;
    }
    for (sAnyval* argument : elements(arguments)) {
      if (auto* name = as<sIdentifier>(argument)) {
        if (!ScanPlainName(names, name, /*head=*/false)) return false;
      } else if (is<sList>(argument) || !is_inert(argument)) {
        if (!ScanPlain(names, argument, depth + 1)) return false;
      }
    }
    return true;
  }
  return is_inert(source);
}

// Whether the free names of the whole `source` have been found without compiling it. Otherwise
// nothing has changed.
bool SourceCompiler::FindPlainFreeNames(sAnyval* source) {
  if (making_code_ || environment_ != nullptr || IsTreeCompilerBusy()) return false;
  PlainNames names;
  if (!ScanPlain(names, source, 0)) return false;
  for (std::size_t i = 0; i < names.count; ++i) {
    const auto [name, marks] = names.uses[i];
    MarkedName text(alloc_, name);
    for (const Mark mark : {kFunctionMark, kNoRangeMark}) {
      if ((marks & mark) != 0) text.add(mark);
    }
    FreeName(text, name->_error);
  }
  return true;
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
  IdentifierMap<bool> listed;
  for (const sAnyval* element : elements(is<sList>(names) ? as<sList>(names)->_list : nullptr)) {
    if (const auto* name = as<sIdentifier>(element)) listed.insert(alloc_, text_of(name), true);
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
