// The settings of a worksheet, and the variables that are defined above its first region.
#pragma once

#include "interfaces/server.h"

namespace rekon {

struct IVariableMod : IUnknown {
  static constexpr IID iid{0x2a768484a7302bdd, 0x8ffa84da41f9bc8e};

  virtual HRESULT DefineVariable(const char* name, sAnyval* value) = 0;
  virtual HRESULT GetVariableValue(const char* name, sAnyval** out) = 0;
};

struct IBuiltIn : IVariableMod {
  static constexpr IID iid{0x84072cefacb25fb8, 0xa5344ebc42f7f1bc};

  virtual HRESULT GetTOL(double* out) = 0;
  virtual HRESULT GetCTOL(double* out) = 0;
  virtual HRESULT GetORIGIN(int* out) = 0;
  virtual HRESULT GetPRNCOLWIDTH(int* out) = 0;
  virtual HRESULT GetPRNPRECISION(int* out) = 0;
  virtual HRESULT GetSeed(int* out) = 0;
  virtual HRESULT GetUnitSystem(int* out) = 0;
  virtual HRESULT SetTOL(double tolerance) = 0;
  virtual HRESULT SetCTOL(double tolerance) = 0;
  virtual HRESULT SetORIGIN(int origin) = 0;
  virtual HRESULT SetPRNCOLWIDTH(unsigned width) = 0;
  virtual HRESULT SetPRNPRECISION(unsigned precision) = 0;
  virtual HRESULT SetSeed(int seed) = 0;
  virtual HRESULT SetUnitSystem(int system) = 0;
  // Defines "in<n>".
  virtual HRESULT DefineInput(int n, sAnyval* value) = 0;
  virtual HRESULT SetVariable(const char* name, sAnyval* value) = 0;
  virtual HRESULT SetCWD(const char* path) = 0;
  // Reads "out<n>" as the end of the worksheet sees it.
  virtual HRESULT GetOutput(int n, sAnyval** out) = 0;
  virtual HRESULT GetVariableValueAt(RequestHandle h, const char* name, sAnyval** out) = 0;
};

struct IBuiltInEx : IBuiltIn {
  static constexpr IID iid{0x0ac19f01cf3ef7ea, 0x25f3a32a3cb82f55};

  virtual HRESULT UndefineVariable(const char* name) = 0;
  // Defines a name without its symbolic twin.
  virtual HRESULT SingleDefine(const char* name, sAnyval* value) = 0;
};

}  // namespace rekon
