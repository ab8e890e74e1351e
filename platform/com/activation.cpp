// Both ends of a class's entry in the registry: the server that writes it and the client that
// follows it.
#include "platform/com/activation.h"

#include <map>
#include <new>
#include <string>

#include "platform/com/module.h"
#include "platform/com/registry.h"

namespace rekon {
namespace {

using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);

// The prefixes keep two mappings apart in one registry: "class/" leads from a class to its
// library, "name/" from a name to its class.
std::string class_key(const CLSID& clsid) { return "class/" + guid_text(clsid); }
std::string name_key(std::string_view prog_id) { return std::string("name/").append(prog_id); }

// Drops trailing digits only: "Name.12" becomes "Name.", with its dot. A name of digits alone
// becomes empty, because npos + 1 wraps to 0.
std::string_view without_version(std::string_view prog_id) {
  return prog_id.substr(0, prog_id.find_last_not_of("0123456789") + 1);
}

// Components are made for single calls, so what has been found once is not looked up again.
std::map<std::string, CLSID, std::less<>> known_names;
std::map<CLSID, GetClassObject> known_servers;

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(const ComClass& served) : served_(served) {}

  HRESULT CreateInstance(const IID& wanted, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Making the object may run out of memory, which must reach the caller as an HRESULT and not
    // as an exception.
    try {
      return served_.create(wanted, out);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  // Only a reference, so the class table must outlive every factory made from it.
  const ComClass& served_;
};

}  // namespace

HRESULT CLSIDFromProgID(const char* prog_id, CLSID* out) {
  if (prog_id == nullptr || out == nullptr) return E_POINTER;
  auto known = known_names.find(prog_id);
  if (known == known_names.end()) {
    // A failed lookup returns before anything is remembered, so a name that is registered later is
    // still found.
    const auto clsid = parse_guid(read_registry()[name_key(prog_id)]);
    if (!clsid) return CO_E_CLASSSTRING;
    known = known_names.emplace(prog_id, *clsid).first;
  }
  *out = known->second;
  return S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, const IID& wanted, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // The first request for a class inserts a null entry. Each failure below leaves it null, which
  // reads as not yet found, so the next call consults the registry again.
  GetClassObject& server = known_servers[clsid];
  if (server == nullptr) {
    const std::string library = read_registry()[class_key(clsid)];
    if (library.empty()) return REGDB_E_CLASSNOTREG;
    server = reinterpret_cast<GetClassObject>(library_export(library, "DllGetClassObject"));
    if (server == nullptr) return CO_E_DLLNOTFOUND;
  }
  void* factory = nullptr;
  const HRESULT found = server(clsid, IClassFactory::iid, &factory);
  if (FAILED(found)) return found;
  // Takes over the reference that the server handed out, so the factory is released once
  // CreateInstance has returned. The new object holds its own reference.
  return ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(factory))
      ->CreateInstance(wanted, out);
}

ComPtr<IOvxComponent> CreateOvxComponent(const CLSID& clsid, IUnknown* argument) {
  auto component = create_instance<IOvxComponent>(clsid);
  // A component whose Initialize fails is not handed out: null is returned instead, and the local
  // pointer drops the object.
  return component && SUCCEEDED(component->Initialize(argument)) ? component : nullptr;
}

ComPtr<IOvxComponent> CreateOvxComponent(const char* prog_id, IUnknown* argument) {
  CLSID clsid;
  return SUCCEEDED(CLSIDFromProgID(prog_id, &clsid)) ? CreateOvxComponent(clsid, argument)
                                                     : nullptr;
}

HRESULT get_class_object(std::span<const ComClass> classes, const CLSID& clsid, const IID& wanted,
                         void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  for (const ComClass& served : classes) {
    // The factory starts with one reference, held by the temporary, and QueryInterface adds the
    // caller's. When the temporary goes, the count falls from 2 to 1; had the interface been
    // refused, it would fall to 0 and delete the factory.
    if (served.clsid == clsid) return make_com<ClassFactory>(served)->QueryInterface(wanted, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT register_classes(std::span<const ComClass> classes) {
  const std::string library = library_name(classes.data());
  // Without a library name there is nothing for a class entry to lead to, so this stops before the
  // registry is edited.
  if (library.empty()) return E_INVALIDARG;
  return edit_registry([&](Registry& registry) {
    for (const ComClass& served : classes) {
      registry[class_key(served.clsid)] = library;
      registry[name_key(served.prog_id)] = guid_text(served.clsid);
      // The name without its version leads to the same class. Where several classes share such a
      // name, the last one in the span takes it.
      registry[name_key(without_version(served.prog_id))] = guid_text(served.clsid);
    }
  });
}

HRESULT unregister_classes(std::span<const ComClass> classes) {
  // All names are forgotten, not just those of these classes. That costs the others no more than
  // another lookup in the registry, while servers are dropped class by class.
  known_names.clear();
  for (const ComClass& served : classes) known_servers.erase(served.clsid);
  return edit_registry([&](Registry& registry) {
    for (const ComClass& served : classes) {
      registry.erase(class_key(served.clsid));
      registry.erase(name_key(served.prog_id));
      registry.erase(name_key(without_version(served.prog_id)));
    }
  });
}

}  // namespace rekon
