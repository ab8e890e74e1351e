// What makes a shared library a function pack: it exports `theUfx`, an array of descriptors, their
// count `numFuncs`, and the two registration calls.
//
//   static const UfxRow kRows[] = {{"twice", twice, kFunctionPure, "-special_case"}};
//   extern "C" {
//   sUfxFuncInfo theUfx[8];
//   int numFuncs = describe_rows(theUfx, {kRows});
//   }
//   REKON_PACK_REGISTRATION(kPackId)
//
// and in its CMakeLists.txt: rekon_exports(pack "Dll*" numFuncs theUfx) and rekon_register(pack).
#pragma once

#include <initializer_list>
#include <span>

#include "platform/com/module.h"
#include "platform/com/registry.h"
#include "platform/functions/signatures.h"

namespace rekon {

HRESULT RegisterUfxFunctionPack(ModuleHandle module, const GUID* pack);
HRESULT UnregisterUfxFunctionPack(const GUID* pack);

// An entry, with the signature that its type implies.
struct TypedEntry {
  template <std::same_as<sAnyval*>... Values>
  TypedEntry(UfxEntry::Fixed<Values...> function)
      : entry(function), signature(fixed_signature(sizeof...(Values))) {
    static_assert(sizeof...(Values) <= UfxEntry::kMaxFixedArity);
  }
  TypedEntry(UfxEntry::Variadic function) : entry(function), signature(Variadic_to_Any) {}

  UfxEntry entry;
  const sFunctionInfo* signature;
};

// A descriptor in short. Its texts are constants.
struct UfxRow {
  const char* name;
  TypedEntry entry;
  unsigned flags = 0;                     // FunctionFlags.
  const char* form = nullptr;             // The calling form.
  const char* whole_arguments = nullptr;  // '1' at each argument that is always taken whole.
  const char* hidden = nullptr;           // The names of the hidden arguments, between blanks.
};

// Fills `descriptors` from the tables and answers how many there are. They must fit.
int describe_rows(std::span<sUfxFuncInfo> descriptors,
                  std::initializer_list<std::span<const UfxRow>> tables);

}  // namespace rekon

#define REKON_PACK_REGISTRATION(pack)                      \
  REKON_EXPORT rekon::HRESULT DllRegisterServer() {        \
    static const char module = 0;                          \
    return rekon::RegisterUfxFunctionPack(&module, &pack); \
  }                                                        \
  REKON_EXPORT rekon::HRESULT DllUnregisterServer() {      \
    return rekon::UnregisterUfxFunctionPack(&pack);        \
  }
