// rekon-register [-u] LIBRARY: has a library enter itself in the registry, or leave it.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "interfaces/unknown.h"

int main(int argc, char** argv) {
  // Leaving takes both arguments; a lone -u is taken for the name of a library.
  const bool leave = argc == 3 && std::string_view(argv[1]) == "-u";
  if (argc != 2 && !leave) {
    std::fputs("usage: rekon-register [-u] LIBRARY\n", stderr);
    return 2;
  }
  const char* call = leave ? "DllUnregisterServer" : "DllRegisterServer";
  // dlopen would look for a name without a slash in its search path; an absolute path makes it
  // open the very file that was named.
  const auto path = std::filesystem::absolute(argv[argc - 1]);
  void* library = dlopen(path.c_str(), RTLD_NOW);
  void* entry = library != nullptr ? dlsym(library, call) : nullptr;
  // Null here means that either dlopen or dlsym failed, and dlerror tells about whichever it was.
  if (entry == nullptr) {
    std::fprintf(stderr, "rekon-register: %s\n", dlerror());
    return 1;
  }
  if (rekon::FAILED(reinterpret_cast<rekon::HRESULT (*)()>(entry)())) {
    std::fprintf(stderr, "rekon-register: %s of %s failed\n", call, path.c_str());
    return 1;
  }
}
