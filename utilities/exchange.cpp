// DXF and SAT import and SAT export through the host's own import command
// and ACIS reader and writer; the host does all file parsing.
#include <windows.h>

#include <deque>
#include <memory>

#include "dbbody.h"
#include "object_guards.h"
#include "utilities.h"

namespace {

int RunDxfIn(const CString& path) {
    return acedCommand(RTSTR, L"_dxfin", RTSTR, (const wchar_t*)path, RTNONE);
}

void ZoomExtents() {
    acedCommand(RTSTR, L"_zoom", RTSTR, L"_extents", RTNONE);
}

} // namespace

int ImportDxf(const CString& path, int zoom) {
    if (RunDxfIn(path) != RTNORM) return 0;
    if (zoom) ZoomExtents();
    return 1;
}

int Import2dData(const CString& path, int& count) {
    count = 0;
    int result = 1;
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _wsplitpath(path, drive, dir, name, ext);
    CString folder, stem, pattern;
    folder.Format(L"%s%s", drive, dir);
    stem.Format(L"%s%s%s", drive, dir, name);
    pattern.Format(L"%s*.dxf", (const wchar_t*)stem);

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        acutPrintf(L"Unable to read 2D data\n");
        return 0;
    }
    do {
        CString file;
        file.Format(L"%s%s", (const wchar_t*)folder, found.cFileName);
        if (RunDxfIn(file) == RTNORM) {
            ZoomExtents();
            ++count;
            _wunlink(file);
        } else {
            acutPrintf(L"Unable to read 2D data from %s", found.cFileName);
            result = 0;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

int ImportSat(const CString& path, const AcGeMatrix3d& transform, int zoom) {
    AcDbVoidPtrArray entities;
    const Acad::ErrorStatus es = AcDbBody::acisIn(path, entities);
    if (es != Acad::eOk) {
        UtilityErrorText = ErrorStatusText(es);
        return 0;
    }
    for (int i = 0; i < entities.length(); ++i) {
        std::unique_ptr<AcDbEntity> entity(static_cast<AcDbEntity*>(entities[i]));
        entity->transformBy(transform);
        AppendOrDelete(std::move(entity), [](AcDbEntity* taken) { return AddToModelSpace(taken, nullptr); });
    }
    if (zoom) ZoomExtents();
    if (entities.isEmpty()) {
        UtilityErrorText = L"No entites imported";
        return 0;
    }
    return 1;
}

int ExportSat(const AcArray<AcDbObjectId>& ids, const CString& path) {
    AcDbVoidPtrArray entities;
    std::deque<OpenedObject<AcDbEntity>> opened;
    for (int i = 0; i < ids.length(); ++i) {
        // An entity that cannot be opened (erased, gone) is left out.
        if (opened.emplace_back(ids[i], AcDb::kForRead).ok()) entities.append(opened.back().get());
    }
    const Acad::ErrorStatus es = AcDbBody::acisOut(path, entities);
    if (es != Acad::eOk) {
        UtilityErrorText = ErrorStatusText(es);
        return 0;
    }
    return 1;
}
