#include <memory>

#include "kvhost.h"
#include "object_guards.h"
#include "testhost.h"

namespace {

class ObjectGuardsTest : public DrawingTest {
  protected:
    void SetUp() override {
        kvhost::StartSession();
        DrawingTest::SetUp();
    }
    void TearDown() override {
        DrawingTest::TearDown();
        kvhost::EndSession();
    }
    // A write open succeeds only when nobody holds the object open.
    static Acad::ErrorStatus OpenForWrite(const AcDbObjectId& id) {
        AcDbObject* object = nullptr;
        const Acad::ErrorStatus status = acdbOpenAcDbObject(object, id, AcDb::kForWrite);
        if (status == Acad::eOk) object->close();
        return status;
    }
};

// A line that says when it is deleted.
class WatchedLine : public AcDbLine {
  public:
    explicit WatchedLine(bool& deleted) : m_deleted(deleted) {}
    ~WatchedLine() override { m_deleted = true; }

  private:
    bool& m_deleted;
};

TEST_F(ObjectGuardsTest, OpenedObjectIsClosedOnEveryPath) {
    const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    auto readAndLeaveEarly = [&](bool early) {
        const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
        EXPECT_TRUE(entity.ok());
        EXPECT_EQ(OpenForWrite(id), Acad::eWasOpenForRead);
        if (early) return 0;
        return 1;
    };
    readAndLeaveEarly(true);
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);
    readAndLeaveEarly(false);
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);

    // Another class is refused with the host's status and nothing stays open.
    const OpenedObject<AcDbCircle> circle(id, AcDb::kForRead);
    EXPECT_FALSE(circle.ok());
    EXPECT_EQ(circle.status(), Acad::eNotThatKindOfClass);
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);

    // Closed early, the object is free at once and the guard has nothing left.
    OpenedObject<AcDbLine> line(id, AcDb::kForWrite);
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.close(), Acad::eOk);
    EXPECT_FALSE(line.ok());
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);

    // An object a host call opens into its argument is closed as well.
    const AcDbObjectId tableId = db()->layerTableId();
    {
        const OpenedObject<AcDbLayerTable> table(
            [this](AcDbLayerTable*& opened) { return db()->getLayerTable(opened, AcDb::kForRead); });
        ASSERT_TRUE(table.ok());
        EXPECT_EQ(OpenForWrite(tableId), Acad::eWasOpenForRead);
    }
    EXPECT_EQ(OpenForWrite(tableId), Acad::eOk);
}

TEST_F(ObjectGuardsTest, AppendOrDeleteHandsOverOrDeletes) {
    bool deleted = false;
    const Acad::ErrorStatus refused =
        AppendOrDelete(std::make_unique<WatchedLine>(deleted), [](AcDbLine*) { return Acad::eInvalidInput; });
    EXPECT_EQ(refused, Acad::eInvalidInput);
    EXPECT_TRUE(deleted);

    auto line = std::make_unique<WatchedLine>(deleted);
    const WatchedLine* taken = line.get();
    deleted = false;
    AcCmColor color;
    color.setColorIndex(3);
    ASSERT_EQ(AppendOrDelete(std::move(line), L"Guarded", color), Acad::eOk);
    EXPECT_FALSE(deleted);
    const AcDbObjectId id = taken->objectId();
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);
    EXPECT_EQ(GetEntityLayer(id), CString(L"Guarded"));
    EXPECT_EQ(GetEntityColor(id).colorIndex(), 3);
}

} // namespace
