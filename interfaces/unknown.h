// What every component interface stands on: result codes, identifiers and reference counting.
#pragma once

#include <compare>
#include <cstdint>

namespace rekon {

// Negative codes are failures. S_FALSE means "no value" or "not applicable".
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

// Names an interface, a class or a function pack: 128 random bits.
struct GUID {
  std::uint64_t high;
  std::uint64_t low;

  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

// Every interface derives from this one and names itself in its own `iid`. A pointer handed out
// through an out-argument carries a reference unless the method says otherwise. No exception
// crosses an interface.
struct IUnknown {
  static constexpr IID iid{0x7fef44fa5f1da62b, 0xf075cec025d04e70};

  virtual HRESULT QueryInterface(const IID& wanted, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

}  // namespace rekon
