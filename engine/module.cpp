// What the engine library exports.
#include "platform/com/module.h"

#include "compiler/source/compiler.h"
#include "engine/core_compute_eng.h"
#include "runtime/opcodes.h"
#include "support/units/core_units_class.h"

REKON_COM_MODULE(com_class<CCoreComputeEng>(CLSID_CoreComputeEng, kEngineProgID),
                 com_class<Compiler>(CLSID_Compiler, kCompilerProgID),
                 com_class<core_units_class>(CLSID_core_units_class, kUnitsProgID))

REKON_EXPORT const char* OpCodeName(rekon::sOpCode*) { return rekon::kOpCodeName; }
