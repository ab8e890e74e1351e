// Aids for whoever debugs the system. Each library has its own, and none affects a value.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "interfaces/unknown.h"

namespace rekon {

// The user's setting `name` under `subkey` of the application's key, or else `fallback`.
std::uint32_t read_registry_dword(std::string_view subkey, std::string_view name,
                                  std::uint32_t fallback);

// Emits each line when it is complete, unless the setting DebuggingOutput is 0.
std::ostream& debug_stream();

// Lines go to the debugger output, which is standard error; after a 0, to standard output.
void set_debug_sink(int flag);

// Reports to the debugging automation server, if there is one. Callers may ignore the results.
class OrvaleDebugInterface {
 public:
  virtual HRESULT NotifyCreation(const char* name) = 0;
  virtual HRESULT NotifyDestruction(const char* name) = 0;
  virtual HRESULT OutPutDebugString(const char* text) = 0;

 protected:
  ~OrvaleDebugInterface() = default;
};

OrvaleDebugInterface& debug_hook();

}  // namespace rekon
