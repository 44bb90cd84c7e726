// The host's drawing and its OPEN and SAVE commands.
#include <memory>

#include "acedads.h"
#include "dbapserv.h"
#include "kvdrawing.h"
#include "kvhost.h"

namespace {

struct HostDrawing {
    std::unique_ptr<AcDbDatabase> database;
    std::wstring path;
};

HostDrawing& Drawing() {
    static HostDrawing drawing;
    return drawing;
}

int OpenCommand(kvhost::CommandInput& input) {
    std::wstring name;
    const int rc = input.next(L"Enter name of drawing to open: ", name);
    if (rc != RTNORM) return rc == RTNONE ? RTERROR : rc;
    std::wstring error;
    if (!kvdrawing::OpenDrawing(name, error)) {
        acutPrintf(L"\n%s\n", error.c_str());
        return RTERROR;
    }
    return RTNORM;
}

int SaveCommand(kvhost::CommandInput& input) {
    const std::wstring current = kvdrawing::DrawingPath();
    const std::wstring prompt =
        current.empty() ? std::wstring(L"Save drawing as: ") : L"Save drawing as <" + current + L">: ";
    std::wstring name;
    const int rc = input.next(prompt, name);
    if (rc == RTCAN) return rc;
    if (rc == RTNONE && current.empty()) {
        acutPrintf(L"\nThe drawing has no file name yet; give one.\n");
        return RTERROR;
    }
    std::wstring error;
    if (!kvdrawing::SaveDrawing(rc == RTNONE ? std::wstring() : name, error)) {
        acutPrintf(L"\n%s\n", error.c_str());
        return RTERROR;
    }
    return RTNORM;
}

int SaveAsCommand(kvhost::CommandInput& input) {
    std::wstring name;
    const int rc = input.next(L"Save drawing as: ", name);
    if (rc != RTNORM) return rc == RTNONE ? RTERROR : rc;
    std::wstring error;
    if (!kvdrawing::SaveDrawing(name, error)) {
        acutPrintf(L"\n%s\n", error.c_str());
        return RTERROR;
    }
    return RTNORM;
}

const bool registered = [] {
    kvhost::RegisterHostCommand(L"OPEN", OpenCommand);
    kvhost::RegisterHostCommand(L"SAVE", SaveCommand);
    kvhost::RegisterHostCommand(L"SAVEAS", SaveAsCommand);
    return true;
}();

} // namespace

namespace kvdrawing {

void NewDrawing() {
    HostDrawing& drawing = Drawing();
    auto fresh = std::make_unique<AcDbDatabase>(true);
    acdbHostApplicationServices()->setWorkingDatabase(fresh.get());
    drawing.database = std::move(fresh);
    drawing.path.clear();
}

bool OpenDrawing(const std::wstring& path, std::wstring& error) {
    HostDrawing& drawing = Drawing();
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (database->readDxfFile(path.c_str()) != Acad::eOk) {
        error = database->lastDxfError();
        return false;
    }
    drawing.path = path;
    return true;
}

bool SaveDrawing(const std::wstring& path, std::wstring& error) {
    HostDrawing& drawing = Drawing();
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    const std::wstring target = path.empty() ? drawing.path : path;
    if (target.empty()) {
        error = L"The drawing has no file name to save to.";
        return false;
    }
    if (database->dxfOut(target.c_str()) != Acad::eOk) {
        error = database->lastDxfError();
        return false;
    }
    drawing.path = target;
    return true;
}

std::wstring DrawingPath() {
    return Drawing().path;
}

} // namespace kvdrawing
