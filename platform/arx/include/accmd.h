#pragma once
// The host's command stack: commands registered by applications, in groups,
// each with a global (English) name and a local name.
#include <string>

#include "acadstrc.h"
#include "rxregsvc.h"
#include "windows.h"

#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_NOINTERNALLOCK 0x00000100
#define ACRX_CMD_SESSION 0x00200000

typedef void (*AcRxFunctionPtr)();

class AcEdUIContext;

class ACAD_API AcEdCommand : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcEdCommand);
    AcEdCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName, int flags,
                AcRxFunctionPtr function, HINSTANCE resourceHandle);
    AcEdCommand(const AcEdCommand&) = delete;
    AcEdCommand& operator=(const AcEdCommand&) = delete;

    AcRxFunctionPtr functionAddr() const { return m_function; }
    int commandFlags() const { return m_flags; }
    const ACHAR* globalName() const { return m_globalName.c_str(); }
    const ACHAR* localName() const { return m_localName.c_str(); }
    const ACHAR* groupName() const { return m_group.c_str(); }
    HINSTANCE resourceHandle() const { return m_resourceHandle; }

  private:
    std::wstring m_group;
    std::wstring m_globalName;
    std::wstring m_localName;
    int m_flags;
    AcRxFunctionPtr m_function;
    HINSTANCE m_resourceHandle;
};

class ACAD_API AcEdCommandStack : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcEdCommandStack);

    // eDuplicateKey when the global or the local name is already registered
    // (in this group or another); eInvalidInput for a missing group, name or
    // function, or a name holding blanks. A null local name means the global one.
    virtual Acad::ErrorStatus addCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName,
                                         int flags, AcRxFunctionPtr function,
                                         AcEdUIContext* context = nullptr, int functionCode = -1,
                                         HINSTANCE resourceHandle = nullptr,
                                         AcEdCommand** created = nullptr) = 0;
    // Names are matched without regard to case; null when unknown.
    virtual AcEdCommand* lookupGlobalCmd(const ACHAR* globalName) = 0;
    virtual AcEdCommand* lookupLocalCmd(const ACHAR* localName) = 0;
    virtual AcEdCommand* lookupCmd(const ACHAR* name, bool globalFlag) = 0;
    // eKeyNotFound when the group has no such command.
    virtual Acad::ErrorStatus removeCmd(const ACHAR* group, const ACHAR* globalName) = 0;
    virtual Acad::ErrorStatus removeGroup(const ACHAR* group) = 0;
};

#define acedRegCmds AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK))
