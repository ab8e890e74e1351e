// The front end and the components that it needs, started and shut down in order.
#pragma once

#include "host/printer.h"
#include "interfaces/built_ins.h"
#include "interfaces/server.h"
#include "interfaces/units.h"
#include "platform/com/com_ptr.h"

namespace rekon {

class Components {
 public:
  // `interruption` must outlive this. Throws std::runtime_error when something cannot be started.
  explicit Components(IContinue* interruption);
  Components(const Components&) = delete;
  ~Components();

  IovAllocator* gc() const { return allocator_.get(); }
  IRekonServer* server() const { return server_.get(); }
  IBuiltIn* settings() const { return settings_.get(); }

  // Where `system` has no unit for a base quantity, that of the SI stands in.
  BaseUnitNames base_units(UnitSystem system) const;

 private:
  ComPtr<IGarbageCollector> collector_;
  ComPtr<IovAllocator> allocator_;
  ComPtr<IFunctionManager> functions_;
  ComPtr<IOvxComponent> symbolic_;
  ComPtr<ICoreUnits> units_;
  ComPtr<IRekonServer> server_;
  ComPtr<IBuiltIn> settings_;
};

}  // namespace rekon
