#pragma once
// What the drawing tests need around a DXF file: a temporary folder, the
// peer scripts run with ezdxf, and rewriting every modelled entity.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "dbsymtb.h"
#include "utf8.h"

namespace kvtest {

inline std::wstring W(const std::string& text) {
    return kvwin32::FromUtf8(text);
}

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/kvdrawing-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// Runs a python script (the interpreter with ezdxf) with its arguments;
// returns its exit status and leaves what it printed in output.
inline int RunPython(const std::string& script, const std::string& args, std::string& output) {
    const std::string command = std::string(KV_PYTHON) + " " + script + " " + args + " 2>&1";
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs one of the python scripts the tests share (tests/support): the drawing
// builders and the checks of what ezdxf reads back.
inline int RunSharedPython(const std::string& script, const std::string& args, std::string& output) {
    return RunPython(std::string(KV_TEST_SUPPORT) + "/" + script, args, output);
}

// Hands every entity of model space, opened for read, to look(id, entity).
template <class Look> void ForEachEntity(AcDbDatabase* db, Look look) {
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbEntity* entity = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        if (!entity) continue;
        look(id, entity);
        entity->close();
    }
    space->close();
}

// Opens every modelled entity of model space and its vertices for write, so
// that saving writes them from the drawing's objects rather than as read.
inline int TouchAll(AcDbDatabase* db) {
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return 0;
    int touched = 0;
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
        AcDbObjectIdArray subs;
        entity->subObjectIds(subs);
        for (int i = 0; i < subs.length(); ++i) {
            AcDbObject* sub = nullptr;
            if (acdbOpenAcDbObject(sub, subs[i], AcDb::kForWrite) == Acad::eOk) sub->close();
        }
        entity->close();
        ++touched;
    }
    space->close();
    return touched;
}

} // namespace kvtest
