#pragma once
// The console host's own services, beside the ObjectARX surface: the session
// (one drawing, fresh system variables, command stack, menus and private
// temporary folder), the command line, the host's built-in commands and what
// the host shows of its menus and loaded modules.
#include <functional>
#include <string>
#include <vector>

#include "rxobject.h"

namespace kvhost {

// Called first in a host program's main: restarts the program once with
// glibc's malloc told to back its large blocks with transparent huge pages
// (fresh memory then costs one page fault per 2 MiB instead of per 4 KiB).
// Does nothing when GLIBC_TUNABLES is set already; when the restart fails
// the program goes on as it is.
ACAD_API void UseHugePageMalloc(char** argv);

// A fresh host: system variables at their defaults, no registered commands,
// no menus, one new document with a new, empty drawing (kvdrawing::NewDrawing)
// and a private temporary folder (mode 0700) named by the environment
// variables TEMP and TMP. Ends a running session first.
ACAD_API void StartSession();
// Unloads every module (kUnloadAppMsg, then the module unload), closes the
// documents and removes the temporary folder.
ACAD_API void EndSession();
// Shuts the document manager down (acDocManagerPtr() is null afterwards),
// as the host does when it quits; the next StartSession brings it back.
ACAD_API void CloseDocumentManager();
ACAD_API std::wstring TempFolder();
// Lets other parts of the runtime (the drawing database) follow the session:
// started runs at the end of StartSession, ending in EndSession after the
// modules are unloaded and before the documents close. Either may be empty.
// Returns an id for UnregisterSessionHooks.
ACAD_API int RegisterSessionHooks(std::function<void()> started, std::function<void()> ending);
ACAD_API void UnregisterSessionHooks(int id);

// The source of a host command's input: the rest of an acedCommand list,
// then the command line. Returns RTNORM with the value, RTNONE for an empty
// line, RTCAN for a cancel or the end of input.
class ACAD_API CommandInput {
  public:
    virtual ~CommandInput();
    virtual int next(const std::wstring& prompt, std::wstring& value) = 0;
};

// A built-in command of the host; returns an RT code (RTNORM on success).
using HostCommand = std::function<int(CommandInput& input)>;
// Names are matched without regard to case; registering a name again replaces it.
ACAD_API void RegisterHostCommand(const std::wstring& name, HostCommand command);
ACAD_API bool IsHostCommand(const std::wstring& name);

// Runs one line typed at the Command: prompt: a built-in command, then a
// registered command by local name, or by global name with a leading '_'.
// Unknown names print "Unknown command" and return RTERROR.
ACAD_API int RunCommandLine(const std::wstring& line);
// Reads commands at the "Command: " prompt until the input ends.
ACAD_API void RunCommandLoop();

// Sets a system variable from its text, read-only ones included (the host's
// start-up settings). False with a reason for an unknown name or a bad value.
ACAD_API bool SetSysVarFromText(const std::wstring& name, const std::wstring& text, std::wstring& error);
// Adds a system variable to the table: kind RTREAL, RTSHORT or RTSTR; the
// default is given as text; minimum and maximum bound numeric kinds.
ACAD_API void RegisterSysVar(const std::wstring& name, short kind, bool readOnly,
                             const std::wstring& defaultValue, double minimum = -1e300,
                             double maximum = 1e300);

// The menu bar as "group.pull-down" names, first to last.
ACAD_API std::vector<std::wstring> MenuBar();
ACAD_API bool IsMenuGroupLoaded(const std::wstring& group);
// Full paths of the loaded application modules, in load order.
ACAD_API std::vector<std::wstring> LoadedModules();
// How many reactors the document manager tells; -1 when it is shut down.
ACAD_API int DocumentReactorCount();
// How often modules initialised the host's interface library.
ACAD_API int InterfaceLibraryInitCount();

} // namespace kvhost
