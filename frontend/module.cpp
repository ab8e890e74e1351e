/*
 * Exposes CRekonFrontEnd as a COM class under its CLSID and ProgID.
 */
#include "platform/com/module.h"

#include "frontend/front_end.h"

REKON_COM_MODULE(com_class<CRekonFrontEnd>(CLSID_RekonFrontEnd, kFrontEndProgID))
