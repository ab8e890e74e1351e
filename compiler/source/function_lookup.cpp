/*
 * Finds built-in functions by name through the caller's manager or, without one, a manager kept
 * for later calls.
 */
#include "compiler/source/function_lookup.h"

#include "platform/com/activation.h"

namespace rekon {
namespace {

// Null as long as none can be made.
IFunctionManager* own_function_manager() {
  static ComPtr<IFunctionManager> manager;
  if (!manager) {
    // Tried again on each call while creation fails; the functions are loaded once, after it
    // succeeds.
    manager = create_instance<IFunctionManager>(kFunctionManagerProgID);
    if (manager) manager->LoadAllFunctions();
  }
  return manager.get();
}

}  // namespace

void LookupBuiltInFunction(IFunctionManager* functions, const char* name,
                           const sUfxFuncInfo** out) {
  *out = nullptr;
  if (functions == nullptr) functions = own_function_manager();
  if (functions != nullptr) functions->LookupN(name, out);
}

}  // namespace rekon
