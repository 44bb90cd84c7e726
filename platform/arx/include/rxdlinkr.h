#pragma once
// The host's dynamic linker: loads and unloads application modules and keeps
// what each application told the host about itself.
#include "rxregsvc.h"

class ACAD_API AcRxDynamicLinker : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);

    // Loads the module (static initialisation, DllMain attach), checks its
    // API version and sends it kInitAppMsg. A failure is printed with the
    // file and the reason whatever printit says; success only when printit.
    virtual bool loadModule(const ACHAR* fileName, bool printit, bool asCmd = false) = 0;
    // Sends kUnloadAppMsg, then unloads (DllMain detach, static destruction).
    // The name is the path it was loaded by or its file name.
    virtual bool unloadModule(const ACHAR* fileName, bool printit) = 0;

    // appId is the packet of the application's kInitAppMsg.
    virtual bool unlockApplication(void* appId) const = 0;
    virtual bool lockApplication(void* appId) const = 0;
    virtual bool isApplicationLocked(const ACHAR* name) const = 0;
    virtual bool registerAppMDIAware(void* appId) const = 0;
    virtual bool registerAppNotMDIAware(void* appId) const = 0;
};

#define acrxDynamicLinker AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))
