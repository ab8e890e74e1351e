// The registry: which library serves a class or a function pack.
//
// It is the text file "rekon.registry" beside this library, or the file that $REKON_REGISTRY names.
// Libraries are entered by their path from this library's folder, so a tree of them can be moved.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "interfaces/unknown.h"

namespace rekon {

// Keys hold no blanks.
using Registry = std::map<std::string, std::string, std::less<>>;

// Empty when there is none.
Registry read_registry();

// Applies `edit` to the file. Processes may do so at the same time.
HRESULT edit_registry(const std::function<void(Registry&)>& edit);

std::string guid_text(const GUID& guid);
std::optional<GUID> parse_guid(std::string_view text);

// Any address in the code or the static data of a library stands for that library.
using ModuleHandle = const void*;

// The registry's name for a library; empty when `module` lies in none.
std::string library_name(ModuleHandle module);

// An export of the library of that name, which is loaded for good; null when either is missing.
void* library_export(const std::string& library, const char* symbol);

}  // namespace rekon
