// cadhost: a headless CAD console. It opens a drawing, loads application
// modules, runs commands typed at its Command: prompt or read from a script,
// and saves the drawing when asked.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "acedads.h"
#include "kvconsole.h"
#include "kvhost.h"
#include "rxdlinkr.h"
#include "utf8.h"

namespace {

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "cadhost: %s\n", message.c_str());
    kvhost::EndSession();
    return code;
}

// Runs a host command with one file argument, as a script line would.
bool RunFileCommand(const wchar_t* command, const std::string& file) {
    const std::wstring path = kvwin32::FromUtf8(file);
    return acedCommand(RTSTR, command, RTSTR, path.c_str(), RTNONE) == RTNORM;
}

} // namespace

int main(int argc, char** argv) {
    kvhost::UseHugePageMalloc(argv);
    CLI::App app{"cadhost: a console CAD host that loads application modules and runs commands"};
    std::vector<std::string> modules;
    std::string script;
    std::string saveAs;
    std::vector<std::string> variables;
    std::string drawing;
    // One value per --module and --var, so that a drawing named after them is
    // still the drawing.
    app.add_option("--module", modules, "Load an application module (.arx) at start; may be repeated")
        ->allow_extra_args(false);
    app.add_option("--script", script, "Read commands from FILE, or from standard input with -");
    app.add_option("--save", saveAs, "Save the drawing to FILE (DXF) when the commands are done");
    app.add_option("--var", variables,
                   "Set a system variable at start, read-only ones included; may be repeated")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("drawing", drawing, "The drawing to open (DXF)");
    CLI11_PARSE(app, argc, argv);

    kvhost::StartSession();

    for (const std::string& assignment : variables) {
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0)
            return Fail("--var " + assignment + ": expected NAME=VALUE", 2);
        std::wstring error;
        if (!kvhost::SetSysVarFromText(kvwin32::FromUtf8(assignment.substr(0, equals)),
                                       kvwin32::FromUtf8(assignment.substr(equals + 1)), error))
            return Fail("--var " + assignment + ": " + kvwin32::ToUtf8(error), 2);
    }

    if (!drawing.empty()) {
        if (!kvhost::IsHostCommand(L"OPEN"))
            return Fail("cannot open " + drawing +
                            ": this host cannot read drawings yet (it starts with an empty one)",
                        2);
        if (!RunFileCommand(L"_OPEN", drawing)) return Fail("cannot open " + drawing, 1);
    }

    for (const std::string& module : modules) {
        if (!acrxDynamicLinker->loadModule(kvwin32::FromUtf8(module).c_str(), false))
            return Fail("cannot load module " + module, 1);
    }

    std::ifstream scriptFile;
    std::istream* input = &std::cin;
    bool echo = !isatty(STDIN_FILENO);
    if (!script.empty() && script != "-") {
        scriptFile.open(script, std::ios::binary);
        if (!scriptFile) return Fail("cannot read script " + script, 2);
        input = &scriptFile;
        echo = true;
    }
    kvconsole::StreamBackend console(*input, echo);
    kvconsole::SetBackend(&console);
    kvhost::RunCommandLoop();

    int status = 0;
    if (!saveAs.empty()) {
        if (!kvhost::IsHostCommand(L"SAVEAS")) {
            std::fprintf(stderr, "cadhost: cannot save %s: this host cannot write drawings yet\n",
                         saveAs.c_str());
            status = 1;
        } else if (!RunFileCommand(L"_SAVEAS", saveAs)) {
            std::fprintf(stderr, "cadhost: cannot save %s\n", saveAs.c_str());
            status = 1;
        }
    }
    kvhost::EndSession();
    kvconsole::SetBackend(nullptr);
    return status;
}
