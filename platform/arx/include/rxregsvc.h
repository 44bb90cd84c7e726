#pragma once
// The host's system registry: named service objects of the host, such as the
// dynamic linker ("DynamicLinker") and the command stack
// ("ACAD_REGISTERED_COMMANDS").
#include "rxobject.h"

#define ACRX_DYNAMIC_LINKER L"DynamicLinker"
#define ACRX_COMMAND_DOCK L"ACAD_REGISTERED_COMMANDS"

class ACAD_API AcRxDictionary : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcRxDictionary);
    // The object registered under the key, or null.
    virtual AcRxObject* at(const ACHAR* key) const = 0;
};

ACAD_API AcRxDictionary* acrxSysRegistry();
