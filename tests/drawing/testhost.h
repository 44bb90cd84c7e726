#pragma once
// A fresh drawing per test, a console with canned answers, and helpers.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dbapserv.h"
#include "dbents.h"
#include "dbsymtb.h"
#include "kvconsole.h"
#include "kvdrawing.h"

class CannedConsole : public kvconsole::Backend {
  public:
    std::deque<std::wstring> answers;
    std::wstring output;
    void write(const std::wstring& text) override { output += text; }
    bool readLine(const std::wstring& prompt, std::wstring& line) override {
        output += prompt;
        if (answers.empty()) return false;
        line = answers.front();
        answers.pop_front();
        output += line + L"\n";
        return true;
    }
};

class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kvdrawing::NewDrawing();
        kvconsole::SetBackend(&console);
    }
    void TearDown() override { kvconsole::SetBackend(nullptr); }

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
};
