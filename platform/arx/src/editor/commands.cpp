#include <cstdarg>
#include <exception>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "../db/dbimpl.h"
#include "accmd.h"
#include "acedads.h"
#include "dbapserv.h"
#include "hoststate.h"
#include "kvconsole.h"
#include "kvhost.h"
#include "utf8.h"

using kvhost::detail::Upper;

namespace {

std::map<std::wstring, kvhost::HostCommand>& HostCommands() {
    static std::map<std::wstring, kvhost::HostCommand> commands;
    return commands;
}

// Input typed at the command line.
class ConsoleInput final : public kvhost::CommandInput {
  public:
    int next(const std::wstring& prompt, std::wstring& value) override {
        if (!kvconsole::ReadLine(prompt, value)) return RTCAN;
        return value.empty() ? RTNONE : RTNORM;
    }
};

// Input from an acedCommand list; when the list runs out the command goes
// on reading the command line, as a command started by a program does.
class ListInput final : public kvhost::CommandInput {
  public:
    ListInput(const std::vector<std::wstring>& values, size_t& position)
        : m_values(values), m_position(position) {}
    int next(const std::wstring& prompt, std::wstring& value) override {
        if (m_position < m_values.size()) {
            value = m_values[m_position++];
            return value.empty() ? RTNONE : RTNORM;
        }
        return m_console.next(prompt, value);
    }

  private:
    const std::vector<std::wstring>& m_values;
    size_t& m_position;
    ConsoleInput m_console;
};

const kvhost::HostCommand* FindHostCommand(const std::wstring& name) {
    auto& commands = HostCommands();
    auto it = commands.find(Upper(name));
    return it == commands.end() ? nullptr : &it->second;
}

int guardDepth = 0;

// Runs a command inside the host's guard: what it changes in the drawing is
// noted, and an exception that escapes it (out of memory in a large
// Boolean, say) is reported as its failure, the drawing is put back as it
// was before the command, and the host goes on. A command started by
// another runs inside that one's guard.
int Guarded(const std::wstring& name, const std::function<int()>& command) {
    if (guardDepth > 0) return command();
    struct Depth {
        Depth() {
            ++guardDepth;
            acdbUndo::begin(acdbHostApplicationServices()->workingDatabase());
        }
        ~Depth() {
            acdbUndo::end();
            --guardDepth;
        }
    } depth;
    std::wstring why;
    try {
        return command();
    } catch (const std::bad_alloc&) {
        why = L"not enough memory";
    } catch (const std::exception& error) {
        why = kvwin32::FromUtf8(error.what());
    } catch (...) {
        why = L"an unexpected error";
    }
    std::wstring lost;
    if (acdbUndo::rollBack(lost))
        acutPrintf(L"\n%s failed: %s. The drawing is as it was before the command.\n", Upper(name).c_str(),
                   why.c_str());
    else
        acutPrintf(L"\n%s failed: %s. The drawing is as it was before the command, except for %s.\n",
                   Upper(name).c_str(), why.c_str(), lost.c_str());
    return RTERROR;
}

int UnknownCommand(const std::wstring& name) {
    acutPrintf(L"Unknown command \"%s\".  Press F1 for help.\n", Upper(name).c_str());
    return RTERROR;
}

// A leading '_' asks for a global (English) name, '.' for the host's own
// command, and "'" marks a transparent use. Applications may register global
// names that themselves begin with '_', so the underscore is tried both kept
// and dropped.
int RunHostOrRegistered(const std::wstring& typed, kvhost::CommandInput& input) {
    size_t i = 0;
    bool builtInOnly = false;
    while (i < typed.size() && (typed[i] == L'.' || typed[i] == L'\''))
        builtInOnly |= typed[i++] == L'.';
    const std::wstring name = typed.substr(i);
    size_t underscores = 0;
    while (underscores < name.size() && name[underscores] == L'_')
        ++underscores;
    const std::wstring bare = name.substr(underscores);
    if (bare.empty()) return UnknownCommand(typed);
    if (const kvhost::HostCommand* command = FindHostCommand(bare)) {
        const int rc = Guarded(bare, [&] { return (*command)(input); });
        if (rc == RTCAN) acutPrintf(L"*Cancel*\n");
        return rc;
    }
    AcEdCommandStack* stack = builtInOnly ? nullptr : acedRegCmds;
    AcEdCommand* command = nullptr;
    if (stack && underscores > 0) {
        command = stack->lookupGlobalCmd(name.c_str());
        if (!command) command = stack->lookupGlobalCmd(bare.c_str());
    } else if (stack) {
        command = stack->lookupLocalCmd(name.c_str());
        if (!command) command = stack->lookupGlobalCmd(name.c_str());
    }
    if (!command) return UnknownCommand(typed);
    return Guarded(bare, [&] {
        command->functionAddr()();
        return RTNORM;
    });
}

} // namespace

namespace kvhost {

void RegisterHostCommand(const std::wstring& name, HostCommand command) {
    HostCommands()[Upper(name)] = std::move(command);
}

bool IsHostCommand(const std::wstring& name) {
    return FindHostCommand(name) != nullptr;
}

int RunCommandLine(const std::wstring& line) {
    const std::wstring name = kvconsole::Trimmed(line);
    if (name.empty()) return RTNONE;
    ConsoleInput input;
    return RunHostOrRegistered(name, input);
}

void RunCommandLoop() {
    for (;;) {
        std::wstring line;
        if (!kvconsole::ReadLine(L"\nCommand: ", line)) {
            if (kvconsole::InputEnded()) {
                kvconsole::Write(L"\n");
                return;
            }
            kvconsole::Write(L"*Cancel*\n");
            continue;
        }
        RunCommandLine(line);
    }
}

} // namespace kvhost

int acedCommand(int rtype, ...) {
    std::vector<std::wstring> values;
    va_list args;
    va_start(args, rtype);
    int status = RTNORM;
    for (int type = rtype; type != RTNONE && type != 0; type = va_arg(args, int)) {
        wchar_t number[64];
        switch (type) {
        case RTSTR: {
            const ACHAR* text = va_arg(args, const ACHAR*);
            values.emplace_back(text ? text : L"");
            break;
        }
        case RTREAL:
        case RTANG:
            std::swprintf(number, 64, L"%.16g", va_arg(args, double));
            values.emplace_back(number);
            break;
        case RTSHORT:
        case RTLONG:
            values.push_back(std::to_wstring(va_arg(args, int)));
            break;
        case RTPOINT:
        case RT3DPOINT: {
            const ads_real* p = va_arg(args, const ads_real*);
            if (!p) {
                acutPrintf(L"\nacedCommand: a point argument is null.\n");
                status = RTERROR;
            } else if (type == RTPOINT)
                std::swprintf(number, 64, L"%.16g,%.16g", p[0], p[1]);
            else
                std::swprintf(number, 64, L"%.16g,%.16g,%.16g", p[0], p[1], p[2]);
            if (p) values.emplace_back(number);
            break;
        }
        default:
            // The remaining arguments cannot be read past a kind we do not know.
            acutPrintf(L"\nacedCommand: argument kind %d is not supported by this host.\n", type);
            status = RTERROR;
            break;
        }
        if (status != RTNORM) break;
    }
    va_end(args);
    if (status != RTNORM) return status;
    // Each value that no command consumed starts the next command, as
    // typed input would.
    size_t position = 0;
    while (position < values.size()) {
        const std::wstring name = values[position++];
        ListInput input(values, position);
        status = RunHostOrRegistered(name, input);
        if (status != RTNORM) return status == RTNONE ? RTNORM : status;
    }
    return status;
}
