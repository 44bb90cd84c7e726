#pragma once
// A fresh host per test: a new session (system variables at their defaults,
// no registered commands or loaded modules, a new, empty drawing and a
// private temporary folder), a registry file and a scratch folder of the
// test's own, and a console that answers from a list and keeps what is
// shown. Every suite that touches the host derives from it, so no test sees
// what another one left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "canned_console.h"
#include "dbapserv.h"
#include "dbents.h"
#include "dbsymtb.h"
#include "kvdrawing.h"
#include "kvhost.h"
#include "utf8.h"

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Not temp_directory_path: a host session points TMP at its own folder.
        const char* base = std::getenv("TMPDIR");
        m_folder = std::filesystem::path(base && *base ? base : "/tmp") /
                   ("kvtest-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        registryFile = m_folder / "registry.reg";
        setenv("CADHOST_REGISTRY", registryFile.c_str(), 1);
        kvconsole::SetBackend(&console);
        kvhost::StartSession();
    }
    void TearDown() override {
        kvhost::EndSession();
        kvconsole::SetBackend(nullptr);
        unsetenv("CADHOST_REGISTRY");
        std::filesystem::remove_all(m_folder);
    }
    const std::filesystem::path& folder() const { return m_folder; }
    void Answer(std::initializer_list<const wchar_t*> lines) {
        for (const wchar_t* line : lines)
            console.answers.push_back(line);
    }
    bool Shows(const std::wstring& text) const { return console.shown.find(text) != std::wstring::npos; }

    AcDbDatabase* db() { return acdbHostApplicationServices()->workingDatabase(); }

    // Appends a new entity to model space and closes it.
    AcDbObjectId append(AcDbEntity* entity) {
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
        space->close();
        entity->close();
        return id;
    }

    // The entities of model space in drawing order, erased ones only when asked.
    std::vector<AcDbObjectId> modelSpaceIds(bool withErased) {
        std::vector<AcDbObjectId> ids;
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        space->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            it->getEntityId(id);
            if (withErased || !id.isErased()) ids.push_back(id);
        }
        delete it;
        space->close();
        return ids;
    }

    static std::wstring handleText(AcDbObjectId id) {
        wchar_t buffer[20];
        id.handle().getIntoAsciiBuffer(buffer, 20);
        return buffer;
    }

    CannedConsole console;
    std::filesystem::path registryFile;

  private:
    std::filesystem::path m_folder;
};
