// The first stage of compiling: from keyword-headed lists to the records of interfaces/forms.h.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "compiler/source/scopes.h"
#include "interfaces/environment.h"
#include "platform/values/forms.h"
#include "platform/values/names.h"
#include "support/list.h"

namespace rekon {

inline constexpr std::string_view kIgnoreVectorizeMarker = "-IgnoreVectorizeOp";

// Carries what the whole expression then yields. The collector does not see it in flight, so
// nothing may allocate before it is caught.
struct CompileError {
  sAnyval* value;
};

// One compilation. It lives on the machine stack, so one that starts inside another shares nothing
// with it. Every step throws a CompileError for source that makes no sense.
class SourceCompiler {
 public:
  // `environment` may be null.
  SourceCompiler(IovAllocator* alloc, Environment* environment)
      : SourceCompiler(alloc, environment, /*making_code=*/true) {}

  // A whole expression. With `wrap`, or with free names, it becomes a lambda of those names; but
  // never inside a tree compilation.
  sAnyval* CompileProgram(sAnyval* source, bool wrap);

  // The parameters of the lambda that CompileProgram(source, true) makes without an environment,
  // outside a tree compilation: the same names, found by the same steps, which throw as they do
  // there. Only the code is not made. The commonest shapes, which can neither throw nor mean
  // anything of their own, are only walked through for their names.
  static sCons* FreeNames(IovAllocator* alloc, sAnyval* source);

  // Hands the records of the program that only the tree compiler reads back to the collector, once
  // `code` has been made of them. Nothing is handed back where the code could hold a part of the
  // program: where `code` is no new code vector or lambda of one, or where a part has been made
  // into a value of its own.
  void ReleaseRecords(const sAnyval* program, const sAnyval* code);

 private:
  class MarkedName;

  SourceCompiler(IovAllocator* alloc, Environment* environment, bool making_code)
      : alloc_(alloc),
        environment_(environment),
        making_code_(making_code),
        scopes_(alloc, making_code),
        free_names_(alloc) {}

  // A list that is being compiled. It is indexed by argument, from 0.
  struct Form {
    sAnyval* head;
    sCons* arguments;
    LocationTag location;

    sAnyval* operator[](int n) const { return list_nth(arguments, n); }
  };
  using FormCompiler = sAnyval* (*)(SourceCompiler&, const Form&);

  enum class Role { kPlain, kFunction, kRangeIndex };

  // What the enclosing forms have switched on.
  struct CompileState {
    bool vectorized = false;
    bool symbolic = false;  // The innermost evaluation form is a symbolic one.
    bool raw_error = false;
    bool matrix_definition = false;
    bool range_protected = false;
    const IdentifierMap<bool>* protected_names = nullptr;  // Null for all names.
  };

  // source_compiler.cpp
  sAnyval* BindTemporaries(sAnyval* program, sCons* locals) const;
  sAnyval* Compile(sAnyval* source);
  sAnyval* CompileList(sList* list);
  sAnyval* CompileApplication(const Form& form);
  sCons* CompileArguments(const sCons* sources);
  sAnyval* CompileWith(bool CompileState::*flag, bool on, sAnyval* source);
  sLambda* MakeFunction(sCons* parameters, sAnyval* body, sAnyval* source, std::uint32_t flags,
                        sCons* locals) const;
  sAnyval* AsConstant(sAnyval* value) const;
  [[noreturn]] void ThrowError(const char* message, LocationTag location = 0,
                               int argument = 0) const;

  template <class... Elements>
  sList* ListAt(LocationTag location, Elements... elements) const {
    return aList::mk(alloc_, make_list(alloc_, elements...), location);
  }

  // A record of the code, which `Maker::mk` makes of `parts`. Where no code is made it is null; the
  // parts have been compiled all the same. So no step may depend on what a part compiled to, but
  // only on its source, for a scan to find the names that a compilation finds.
  template <class Maker, class... Parts>
  auto Make(Parts... parts) const {
    // The tree compiler takes these, with the parts inside them, for values of the code.
    if constexpr (std::is_same_v<Maker, aPair> || std::is_same_v<Maker, aUnitedValue> ||
                  std::is_same_v<Maker, aEvalLiteral> || std::is_same_v<Maker, aPopMode> ||
                  std::is_same_v<Maker, aSymbolicSwitch>) {
      records_kept_ = true;
    }
    return making_code_ ? Maker::mk(alloc_, parts...) : nullptr;
  }

  // Marks `record`, which only the tree compiler will read, to be released with ReleaseRecords.
  // Those beyond the first few are left to the collector.
  template <class Record>
  void Releasable(Record* record) const {
    // The size is that of the record as it was made, which a pointer to any value does not tell.
    static_assert(!std::is_same_v<std::remove_const_t<Record>, sAnyval>);
    if (record != nullptr && releasable_count_ < releasable_.size()) {
      releasable_[releasable_count_++] = {const_cast<std::remove_const_t<Record>*>(record),
                                          sizeof(Record)};
    }
  }
  void ReleasableCells(const sCons* cells) const {
    for (; cells != nullptr; cells = cells->_tl) Releasable(cells);
  }

  // The elements of a list in the code, in their order. It stays empty where no code is made.
  class CodeList {
   public:
    explicit CodeList(const SourceCompiler& compiler)
        : chain_(compiler.alloc_), on_(compiler.making_code_) {}

    void append(sAnyval* element) {
      if (on_) chain_.append(element);
    }
    sCons* cells() const { return chain_.cells(); }

   private:
    ChainBuilder chain_;
    bool on_;
  };

  // special_forms.cpp
  static FormCompiler FindSpecialForm(std::string_view keyword, int argument_count);
  sAnyval* CompileSymbolicEval(sAnyval* source, char flags);
  sAnyval* CompileNumericEval(sAnyval* source);
  sAnyval* CompileVectorize(sAnyval* source);

  // identifiers.cpp
  struct PlainNames;  // What a walk for free names has met so far.
  bool FindPlainFreeNames(sAnyval* source);
  bool ScanPlain(PlainNames& names, sAnyval* source, int depth) const;
  static bool ScanPlainName(PlainNames& names, sIdentifier* name, bool head);
  sAnyval* CompileAs(Role role, sAnyval* source, LocationTag call = 0);
  sAnyval* CompileIdentifier(sIdentifier* name, Role role, LocationTag call);
  sAnyval* CompileSpecialName(sIdentifier* name) const;
  sAnyval* CompileOutsideName(const sIdentifier* name, Role role, LocationTag call);
  sIdentifier* FreeName(MarkedName& name, LocationTag location);
  sIdentifier* NewTemporaryName() const;
  sAnyval* WrapFunctionInLambda(sFunction* function, LocationTag call);
  sAnyval* CompileProtected(const sAnyval* names, sAnyval* source);
  sAnyval* CompileAllProtected(Role role, sAnyval* source);

  // logic_forms.cpp
  sList* RewriteComparisonChain(sList* list) const;
  sAnyval* CompileAndOr(const Form& form, sIdentifier* lazy, sIdentifier* element_wise);

  // binding_forms.cpp
  sAnyval* CompileLambda(std::uint32_t flags, sAnyval* parameters, sAnyval* body);
  std::uint32_t MarkerFlags(const sAnyval* marker) const;
  sAnyval* CompileLet(sAnyval* definitions, sAnyval* body);
  sAnyval* CompileLocalAssign(const Form& form);

  // control_forms.cpp
  sAnyval* CompileIf(const Form& form);
  sAnyval* CompileIfBlock(sAnyval* clauses, sAnyval* otherwise);
  sAnyval* CompileWhile(sAnyval* test, sAnyval* body);
  sAnyval* CompileFor(sAnyval* variable, sAnyval* range, sAnyval* body, sAnyval* break_condition);
  sAnyval* CompileOnError(sAnyval* fallback, sAnyval* guarded);
  sAnyval* CompileSequence(const Form& form);
  sAnyval* CompileSubscript(const Form& form);
  sAnyval* CountedFromOrigin(sAnyval* index) const;

  // range_forms.cpp
  sAnyval* CompileRange(sAnyval* first, sAnyval* second, sAnyval* last, LocationTag location);
  sAnyval* CompileRangeOperator(const Form& form, sIdentifier* op);
  sAnyval* IndexRange(sAnyval* first, sCons* rest, LocationTag at) const;
  sAnyval* CompileRangeIndex(sAnyval* range);

  // plot_form.cpp
  sAnyval* CompilePlot(const Form& form);
  sAnyval* CompilePlotAxes(const Form& form) const;
  sAnyval* CompilePlotAxis(sAnyval* axis, sAnyval* range_element, bool unnamed) const;

  IovAllocator* alloc_;
  Environment* environment_;
  bool making_code_;  // Else only the free names are sought.
  CompileState state_;
  Scopes scopes_;
  sCons* free_name_list_ = nullptr;            // The latest first.
  FewIdentifierMap<sIdentifier*> free_names_;  // The same, by name.
  // Left unset beyond the count.
  struct ReleasableRecord {
    void* record;
    std::size_t size;  // As it was asked for.
  };
  mutable std::array<ReleasableRecord, 32> releasable_;
  mutable std::size_t releasable_count_ = 0;
  mutable bool records_kept_ = false;  // Some part may become a value of the code.
};

inline bool is_placeholder(const sAnyval* value) { return is_named(value, placeholder_STRING); }

}  // namespace rekon
