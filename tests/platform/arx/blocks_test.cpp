// Block definitions and references: read from a drawing made by ezdxf, each
// reference's transformation as ezdxf computes it, and saved back as read
// and written anew with nothing lost.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "dxf_tools.h"
#include "kvhost.h"
#include "testhost.h"

namespace {

const std::string kScripts = KV_DRAWING_SCRIPTS;

using kvtest::TempDir;
using kvtest::W;

int RunPython(const std::string& script, const std::string& args, std::string& output) {
    return kvtest::RunPython(kScripts + "/" + script, args, output);
}

class BlocksTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        std::string output;
        ASSERT_EQ(RunPython("make_blocks.py", source() + " " + m_temp.file("expected.txt"), output), 0)
            << output;
        std::wstring error;
        ASSERT_TRUE(kvdrawing::OpenDrawing(W(source()), error)) << kvwin32::ToUtf8(error);
    }
    std::string source() const { return m_temp.file("blocks.dxf"); }

    // Every reference of model space and of the blocks, by handle.
    std::map<std::string, AcDbObjectId> references() {
        std::map<std::string, AcDbObjectId> found;
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db()->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        for (const AcDbObjectId& recordId : table->recordIds()) {
            AcDbBlockTableRecord* record = nullptr;
            if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk) continue;
            for (const AcDbObjectId& id : record->entityIds()) {
                AcDbEntity* entity = nullptr;
                if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
                wchar_t handle[20];
                id.handle().getIntoAsciiBuffer(handle, 20);
                if (AcDbBlockReference::cast(entity)) found[kvwin32::ToUtf8(handle)] = id;
                entity->close();
            }
            record->close();
        }
        table->close();
        return found;
    }

    TempDir m_temp;
};

TEST_F(BlocksTest, ReferencesFindTheirBlocksAndPlaceThemAsEzdxfDoes) {
    std::map<std::string, AcDbObjectId> found = references();
    std::ifstream expected(m_temp.file("expected.txt"));
    std::string line;
    int checked = 0;
    while (std::getline(expected, line)) {
        std::istringstream fields(line);
        std::string handle, name;
        fields >> handle >> name;
        ASSERT_TRUE(found.count(handle)) << "no reference " << handle;
        AcDbBlockReference* reference = nullptr;
        ASSERT_EQ(acdbOpenObject(reference, found[handle], AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecord* block = nullptr;
        ASSERT_EQ(acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead), Acad::eOk) << handle;
        EXPECT_EQ(kvwin32::ToUtf8(block->nameRef()), name);
        block->close();
        const AcGeMatrix3d m = reference->blockTransform();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double want = 0;
                fields >> want;
                EXPECT_NEAR(m(r, c), want, 1e-9) << handle << " entry " << r << "," << c;
            }
        reference->close();
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(found.size()));
}

TEST_F(BlocksTest, TransformationKeepsWhatTheReferencePlaces) {
    // Carrying a reference by a transformation places the block where the
    // transformation carries it: rotations about a slanted axis, a mirror,
    // a uniform scale, a move.
    AcGeMatrix3d rotation;
    const double c = std::cos(0.7), s = std::sin(0.7);
    rotation(0, 0) = c, rotation(0, 2) = s, rotation(2, 0) = -s, rotation(2, 2) = c;
    AcGeMatrix3d mirror;
    mirror(1, 1) = -1;
    const AcGeMatrix3d moves[] = {rotation, mirror, AcGeMatrix3d::scaling(2.5, AcGePoint3d(1, 1, 1)),
                                  AcGeMatrix3d::translation(AcGeVector3d(3, -2, 5)), mirror * rotation};
    for (const auto& [handle, id] : references()) {
        for (const AcGeMatrix3d& move : moves) {
            AcDbBlockReference* reference = nullptr;
            ASSERT_EQ(acdbOpenObject(reference, id, AcDb::kForWrite), Acad::eOk);
            const AcGeMatrix3d before = reference->blockTransform();
            ASSERT_EQ(reference->transformBy(move), Acad::eOk);
            const AcGeMatrix3d want = move * before, after = reference->blockTransform();
            reference->close();
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(after(r, k), want(r, k), 1e-9) << handle;
        }
    }
}

TEST_F(BlocksTest, SavedAsReadAndWrittenAnewWithNothingLost) {
    std::wstring error;
    std::string output;
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(m_temp.file("as_read.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(RunPython("check_blocks.py", source() + " " + m_temp.file("as_read.dxf"), output), 0) << output;
    // Every reference and every entity of the blocks written from the objects.
    kvtest::TouchAll(db());
    for (const auto& [handle, id] : references()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
        entity->close();
    }
    AcDbBlockTableRecord* box = nullptr;
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db()->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(table->getAt(L"BOX", box, AcDb::kForWrite), Acad::eOk);
    table->close();
    for (const AcDbObjectId& id : box->entityIds()) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) == Acad::eOk) entity->close();
    }
    box->close();
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(m_temp.file("anew.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(RunPython("check_blocks.py", source() + " " + m_temp.file("anew.dxf"), output), 0) << output;
}

TEST_F(BlocksTest, NewBlockAndReferenceSaveForEzdxf) {
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db()->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord;
    record->setName(L"MADE");
    record->setOrigin(AcGePoint3d(1, 1, 0));
    AcDbObjectId recordId;
    ASSERT_EQ(table->add(recordId, record), Acad::eOk);
    table->close();
    auto* line = new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(3, 1, 0));
    ASSERT_EQ(record->appendAcDbEntity(line), Acad::eOk);
    line->close();
    record->close();
    auto* reference = new AcDbBlockReference(AcGePoint3d(5, 5, 0), recordId);
    reference->setRotation(std::atan(1.0) * 2);
    append(reference);
    std::wstring error;
    const std::string saved = m_temp.file("made.dxf");
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(saved), error)) << kvwin32::ToUtf8(error);
    std::string output;
    const std::string check =
        "import ezdxf, sys; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); b = d.blocks.get('MADE'); "
        "r = [e for e in d.modelspace() if e.dxftype() == 'INSERT' and e.dxf.name == 'MADE'][0]; "
        "p = [tuple(round(v, 9) for v in e.dxf.end) for e in b][0]; "
        "q = tuple(round(v, 9) for v in r.matrix44().transform(p)); print(a.has_errors, q); "
        "sys.exit(a.has_errors or q != (5.0, 7.0, 0.0))";
    EXPECT_EQ(kvtest::RunPython("-c \"" + check + "\"", saved, output), 0) << output;
}

} // namespace
