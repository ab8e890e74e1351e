// Making components by name. A library is loaded at its first use and stays loaded.
#pragma once

#include "interfaces/component.h"
#include "platform/com/com_ptr.h"

namespace rekon {

inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);

struct IClassFactory : IUnknown {
  static constexpr IID iid{0x5c1f0a7be3d94c26, 0x91e7b2480d6a3f5d};

  virtual HRESULT CreateInstance(const IID& wanted, void** out) = 0;
};

HRESULT CLSIDFromProgID(const char* prog_id, CLSID* out);
HRESULT CoCreateInstance(const CLSID& clsid, const IID& wanted, void** out);

// A new object, or null on any failure.
template <class Interface>
ComPtr<Interface> create_instance(const CLSID& clsid) {
  void* object = nullptr;
  CoCreateInstance(clsid, Interface::iid, &object);
  return ComPtr<Interface>::adopt(static_cast<Interface*>(object));
}

template <class Interface>
ComPtr<Interface> create_instance(const char* prog_id) {
  CLSID clsid;
  return SUCCEEDED(CLSIDFromProgID(prog_id, &clsid)) ? create_instance<Interface>(clsid) : nullptr;
}

// A new component that has been initialised with `argument`, or null on any failure.
ComPtr<IOvxComponent> CreateOvxComponent(const CLSID& clsid, IUnknown* argument);
ComPtr<IOvxComponent> CreateOvxComponent(const char* prog_id, IUnknown* argument);

}  // namespace rekon
