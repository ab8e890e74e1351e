// The function manager, and the packs' entries in the registry.
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/functions/pack.h"

namespace rekon {
namespace {

constexpr CLSID CLSID_FunctionManager{0xd83a5f60e1b2479c, 0xa7c41e9d52f0863b};
constexpr char kPackKeys[] = "pack/";

// Registering and unregistering must build the same key, and LoadAllFunctions finds packs by its
// prefix.
std::string pack_key(const GUID& pack) { return kPackKeys + guid_text(pack); }

class FunctionManager final : public ComObject<IFunctionManager> {
 public:
  // A pack that cannot be loaded is a failure, but does not keep the others out.
  HRESULT LoadAllFunctions() override try {
    HRESULT result = S_OK;
    for (const auto& [key, library] : read_registry()) {
      // The prefix is tested first, so load never sees entries of another kind. A failure is
      // remembered while the loop goes on.
      if (key.starts_with(kPackKeys) && !load(library)) result = CO_E_DLLNOTFOUND;
    }
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT LookupN(const char* name, const sUfxFuncInfo** out) override {
    if (name == nullptr || out == nullptr) return E_POINTER;
    const auto found = functions_.find(name);
    *out = found != functions_.end() ? found->second : nullptr;
    // An unknown name is no error: it gives S_FALSE and a null result, so a test for failure alone
    // does not detect it.
    return *out != nullptr ? S_OK : S_FALSE;
  }

 private:
  bool load(const std::string& library) {
    const auto* count = static_cast<const int*>(library_export(library, "numFuncs"));
    const auto* rows = static_cast<const sUfxFuncInfo*>(library_export(library, "theUfx"));
    if (count == nullptr || rows == nullptr) return false;
    // emplace keeps the entry that is already there, so of two functions with one name the first
    // loaded wins.
    for (int i = 0; i < *count; ++i) functions_.emplace(rows[i].english_name->text(), &rows[i]);
    return true;
  }

  // Keys and values point into the descriptors of the loaded libraries, which must therefore stay
  // loaded as long as this map is used.
  std::unordered_map<std::string_view, const sUfxFuncInfo*> functions_;
};

}  // namespace

HRESULT RegisterUfxFunctionPack(ModuleHandle module, const GUID* pack) {
  const std::string library = library_name(module);
  if (library.empty() || pack == nullptr) return E_INVALIDARG;
  // Registering a pack again replaces its library, so one pack id has one entry.
  return edit_registry([&](Registry& registry) { registry[pack_key(*pack)] = library; });
}

HRESULT UnregisterUfxFunctionPack(const GUID* pack) {
  if (pack == nullptr) return E_INVALIDARG;
  return edit_registry([&](Registry& registry) { registry.erase(pack_key(*pack)); });
}

}  // namespace rekon

REKON_COM_MODULE(com_class<FunctionManager>(CLSID_FunctionManager, kFunctionManagerProgID))
