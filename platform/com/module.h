// What makes a shared library a server of classes. In one of its files, outside any namespace:
//
//   REKON_COM_MODULE(com_class<Compiler>(CLSID_Compiler, kCompilerProgID), ...)
//
// and in its CMakeLists.txt: rekon_exports(library "Dll*") and rekon_register(library).
#pragma once

#include <span>

#include "platform/com/activation.h"
#include "platform/com/com_object.h"

namespace rekon {

struct ComClass {
  CLSID clsid;
  const char* prog_id;  // It is registered without its closing version number too.
  HRESULT (*create)(const IID& wanted, void** out);
};

template <class T>
constexpr ComClass com_class(const CLSID& clsid, const char* prog_id) {
  return {clsid, prog_id,
          [](const IID& wanted, void** out) { return make_com<T>()->QueryInterface(wanted, out); }};
}

// `classes` lies in the static data of the library that serves them.
HRESULT get_class_object(std::span<const ComClass> classes, const CLSID& clsid, const IID& wanted,
                         void** out);
HRESULT register_classes(std::span<const ComClass> classes);
HRESULT unregister_classes(std::span<const ComClass> classes);

}  // namespace rekon

#define REKON_EXPORT extern "C" [[gnu::visibility("default")]]

#define REKON_COM_MODULE(...)                                                                 \
  namespace rekon {                                                                           \
  static const ComClass kModuleClasses[] = {__VA_ARGS__};                                     \
  REKON_EXPORT HRESULT DllCanUnloadNow() { return module_locks == 0 ? S_OK : S_FALSE; }       \
  REKON_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& wanted, void** out) { \
    return get_class_object(kModuleClasses, clsid, wanted, out);                              \
  }                                                                                           \
  REKON_EXPORT HRESULT DllRegisterServer() { return register_classes(kModuleClasses); }       \
  REKON_EXPORT HRESULT DllUnregisterServer() { return unregister_classes(kModuleClasses); }   \
  }
