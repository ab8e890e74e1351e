// Components that take values and give a value: the compiler, the engine and the symbolic engine.
#pragma once

#include "interfaces/functions.h"
#include "interfaces/unknown.h"

namespace rekon {

inline constexpr char kCompilerProgID[] = "Compiler.Compiler10";
inline constexpr CLSID CLSID_Compiler{0x9ab72b3b75a53cba, 0x0d14f27e51d5a19c};
inline constexpr char kSymbolicEngineProgID[] = "SymbraEngine.SymbraEngine10";
inline constexpr char kTranslatorProgID[] = "Brenlow.SymbraToAnyvalTranslator10";

struct IOvxComponent : IUnknown {
  static constexpr IID iid{0x056c033f46d47b94, 0x4464a3d8d9e9351b};

  // `owner` answers IovAllocator, for the components that need one; others take null.
  virtual HRESULT Initialize(IUnknown* owner) = 0;
  virtual HRESULT Eval(UfxCallContext* cc, int arity, sAnyval** inputs, sAnyval** output) = 0;
};

// The compiler's own second face: which names an expression leaves free, found without making code.
struct IFreeNameScan : IUnknown {
  static constexpr IID iid{0xa1390471ee93455c, 0x050502135ba0b518};

  // `*names` receives the parameters that the code which Eval makes of `expression` without an
  // environment has, in their order, with their marks and places; null for none. S_FALSE, and
  // null, where that code would only yield an error, or where Eval would make no code at all.
  virtual HRESULT FreeNames(UfxCallContext* cc, sAnyval* expression, sCons** names) = 0;
};

// The host's way to stop a computation.
struct IContinue : IUnknown {
  static constexpr IID iid{0xdc33a8b1e7626b9b, 0x2ef0b216f9733e2b};

  // S_OK to go on, S_FALSE to stop.
  virtual HRESULT FContinue() = 0;
};

}  // namespace rekon
