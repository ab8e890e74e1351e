/*
 * Keeps the registry as text, one entry to a line, and turns GUIDs and libraries into the names
 * used there. An edit locks the folder, reads the file, applies the change and renames a finished
 * draft over the old file. Library names are relative to kHome, and library_export joins them to
 * it again, so both directions must use the same folder.
 */
#include "platform/com/registry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rekon {
namespace {

namespace fs = std::filesystem;

fs::path path_of(ModuleHandle module) {
  Dl_info info;
  std::error_code ignored;
  // An address in no library and a path that cannot be resolved both give an empty path.
  return dladdr(module, &info) != 0 ? fs::canonical(info.dli_fname, ignored) : fs::path();
}

// Found at load, before the process can change its working directory.
const fs::path kHome = path_of(&kHome).parent_path();

fs::path registry_path() {
  const char* chosen = std::getenv("REKON_REGISTRY");
  // A variable that is set but empty counts as not set.
  return chosen != nullptr && *chosen != '\0' ? fs::absolute(chosen) : kHome / "rekon.registry";
}

// The file itself is replaced by each edit, so it is its folder that writers lock.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder)
      : descriptor_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  FolderLock(const FolderLock&) = delete;
  ~FolderLock() {
    if (descriptor_ >= 0) close(descriptor_);
  }

  // Waits until no other process holds the lock. When the folder could not be opened, the
  // descriptor is negative and this fails as well.
  bool acquire() { return flock(descriptor_, LOCK_EX) == 0; }

 private:
  int descriptor_;
};

}  // namespace

Registry read_registry() {
  Registry registry;
  std::ifstream file(registry_path());
  for (std::string line; std::getline(file, line);) {
    const auto blank = line.find(' ');
    // Only the first blank divides: "a b c" has the key "a" and the value "b c". Lines without a
    // blank are passed over, and a later line with the same key wins.
    if (blank != line.npos) registry[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return registry;
}

HRESULT edit_registry(const std::function<void(Registry&)>& edit) {
  const fs::path path = registry_path();
  FolderLock lock(path.parent_path());
  if (!lock.acquire()) return E_FAIL;
  // Read under the lock, or an edit that another process finishes in between would be overwritten.
  Registry registry = read_registry();
  edit(registry);

  // Readers take no lock: they see the old file or the new one.
  const fs::path draft = fs::path(path) += ".new";
  std::ofstream file(draft);
  for (const auto& [key, value] : registry) file << key << ' ' << value << '\n';
  // Closing writes out what is still buffered, so that the test of `file` below covers it too.
  // After a failed write the old file stays in place.
  file.close();
  return file && std::rename(draft.c_str(), path.c_str()) == 0 ? S_OK : E_FAIL;
}

std::string guid_text(const GUID& guid) {
  // Twice 16 digits, the hyphen and the closing null character.
  char text[34];
  std::snprintf(text, sizeof text, "%016" PRIx64 "-%016" PRIx64, guid.high, guid.low);
  return text;
}

std::optional<GUID> parse_guid(std::string_view text) {
  if (text.size() != 33) return std::nullopt;
  GUID guid{};
  std::from_chars(text.data(), text.data() + 16, guid.high, 16);
  std::from_chars(text.data() + 17, text.data() + 33, guid.low, 16);
  // Writing the number out again and comparing refuses what from_chars lets pass: a half that
  // breaks off early, another separator or capital digits.
  return guid_text(guid) == text ? std::optional(guid) : std::nullopt;
}

std::string library_name(ModuleHandle module) { return path_of(module).lexically_relative(kHome); }

void* library_export(const std::string& library, const char* symbol) {
  void* loaded = dlopen((kHome / library).c_str(), RTLD_NOW | RTLD_NODELETE);
  return loaded != nullptr ? dlsym(loaded, symbol) : nullptr;
}

}  // namespace rekon
