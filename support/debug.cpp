#include "support/debug.h"

#include <cstdio>
#include <streambuf>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/settings.h"

namespace rekon {
namespace {

constexpr char kDebugServerProgID[] = "OrvaleDebug.OrvaleDebugAuto";
constexpr int kMaxConnectionAttempts = 10;

const bool debugging_output = read_registry_dword("Preferences", "DebuggingOutput", 1) != 0;
bool sink_is_debugger = true;

// It has no put area, so every character comes to `overflow`.
class dbgOutBuf final : public std::streambuf {
  int_type overflow(int_type c) override {
    if (!debugging_output || c == traits_type::eof()) return traits_type::not_eof(c);
    line_ += traits_type::to_char_type(c);
    if (c == '\n') {
      std::fwrite(line_.data(), 1, line_.size(), sink_is_debugger ? stderr : stdout);
      line_.clear();
    }
    return c;
  }

  std::string line_;
};

// The server is only made and kept; nothing is sent to it.
class ImplOrvaleDebugInterface final : public OrvaleDebugInterface {
 public:
  HRESULT NotifyCreation(const char*) override { return connect(); }
  HRESULT NotifyDestruction(const char*) override { return connect(); }
  HRESULT OutPutDebugString(const char*) override { return connect(); }

 private:
  HRESULT connect() {
    if (server_ != nullptr || attempts_ == kMaxConnectionAttempts) return S_OK;
    ++attempts_;
    CLSID clsid;
    const HRESULT found = CLSIDFromProgID(kDebugServerProgID, &clsid);
    return FAILED(found) ? found : CoCreateInstance(clsid, IUnknown::iid, &server_);
  }

  void* server_ = nullptr;  // Never released: objects report their end while the process exits.
  int attempts_ = 0;
};

}  // namespace

std::uint32_t read_registry_dword(std::string_view subkey, std::string_view name,
                                  std::uint32_t fallback) {
  const std::string key = std::string(R"(Software\Brenlow\Orvale\)").append(subkey);
  return read_setting(key, name).value_or(fallback);
}

std::ostream& debug_stream() {
  static dbgOutBuf buffer;
  static std::ostream stream(&buffer);
  return stream;
}

void set_debug_sink(int flag) { sink_is_debugger = flag != 0; }

OrvaleDebugInterface& debug_hook() {
  static ImplOrvaleDebugInterface hook;
  return hook;
}

}  // namespace rekon
