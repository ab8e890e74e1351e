// The classes that the engine library serves.
#include "platform/com/module.h"

#include "support/units/core_units_class.h"

REKON_COM_MODULE(com_class<core_units_class>(CLSID_core_units_class, kUnitsProgID))
