/*
 * Starts the components by their program IDs, hands them to the front end's server, and unloads
 * that server at the end.
 */
#include "host/components.h"

#include <stdexcept>
#include <string>

#include "platform/com/activation.h"

namespace rekon {
namespace {

constexpr int kDebugLinesToStandardError = 1;

void require(bool started, const char* what) {
  if (!started) throw std::runtime_error(std::string("cannot start ") + what);
}

template <class Interface>
ComPtr<Interface> start(const char* prog_id) {
  auto component = create_instance<Interface>(prog_id);
  require(static_cast<bool>(component), prog_id);
  return component;
}

}  // namespace

// The members start in the order of their declaration, so the allocator and the settings are
// queried from components that already run. The functions are loaded and the symbolic engine
// initialized before the server receives them.
Components::Components(IContinue* interruption)
    : collector_(start<IGarbageCollector>(kCollectorProgID)),
      allocator_(query<IovAllocator>(collector_)),
      functions_(start<IFunctionManager>(kFunctionManagerProgID)),
      symbolic_(start<IOvxComponent>(kSymbolicEngineProgID)),
      units_(start<ICoreUnits>(kUnitsProgID)),
      server_(start<IRekonServer>(kFrontEndProgID)),
      settings_(query<IBuiltIn>(server_)) {
  require(SUCCEEDED(functions_->LoadAllFunctions()), "a function pack");
  require(SUCCEEDED(symbolic_->Initialize(collector_.get())), kSymbolicEngineProgID);
  const HRESULT initialized = server_->Initialize(0, kDebugLinesToStandardError, collector_.get(),
                                                  interruption, functions_.get(), symbolic_.get());
  // Stricter than SUCCEEDED: a success code other than S_OK is refused as well.
  require(initialized == S_OK, kEngineProgID);
}

// Unload runs while all the members are still held; they are then destroyed in reverse order, the
// collector last.
Components::~Components() { server_->Unload(); }

BaseUnitNames Components::base_units(UnitSystem system) const {
  BaseUnitNames names = kSIBaseUnits;
  for (int k = 0; k < std::ssize(names); ++k) {
    // Reset on each pass, so a unit without a name keeps its SI entry rather than taking the
    // previous name.
    const char* name = nullptr;
    units_->NameForUnit(system, k, &name);
    if (name != nullptr && *name != '\0') names[k] = name;
  }
  return names;
}

}  // namespace rekon
