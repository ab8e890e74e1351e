// The one door into the compiler.
//
// Compiling has two stages: the source compiler turns keyword-headed lists into program records and
// resolves names, and the tree compiler turns the records into byte code.
#pragma once

#include "interfaces/component.h"
#include "interfaces/environment.h"
#include "platform/com/com_object.h"

namespace rekon {

class Compiler final : public ComObject<IOvxComponent, IFreeNameScan> {
 public:
  HRESULT Initialize(IUnknown* owner) override;

  // The inputs are an environment, or null, and an expression. The output is a compiled lambda
  // whose parameters are the names that the environment left unresolved, the last one met first.
  // An expression that cannot be compiled gives code that yields the error.
  HRESULT Eval(UfxCallContext* cc, int arity, sAnyval** inputs, sAnyval** output) override;

  // The names come from the source compiler alone: the tree compiler takes the parameters over
  // as they are.
  HRESULT FreeNames(UfxCallContext* cc, sAnyval* expression, sCons** names) override;

  bool CompileValue(sAnyval* value, sAnyval** out);

 private:
  // Without `wrap`, an expression without free names does not become a lambda.
  sAnyval* CompileTopLevel(sAnyval* value, bool wrap);
  sAnyval* CompileFailure(sAnyval* error);

  ComPtr<IovAllocator> own_allocator_;
  // Those of the innermost running Eval, whose caller keeps them alive.
  IovAllocator* alloc_ = nullptr;
  Environment* environment_ = nullptr;
};

// For the tree compiler: turns `value` into program records, untouched by the compilation that is
// under way. False and null when it cannot be compiled.
inline bool CompileValue(Compiler* compiler, sAnyval* value, sAnyval** out) {
  return compiler->CompileValue(value, out);
}

// The location of a list or an identifier; 0 for anything else.
inline LocationTag ErrorTagOf(const sAnyval* value) {
  if (const auto* list = as<sList>(value)) return list->_error;
  return is<sIdentifier>(value) ? as<sIdentifier>(value)->_error : 0;
}

}  // namespace rekon
