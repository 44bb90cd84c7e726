// DXF import of a file family through the host's DXFIN, and SAT import and
// export through the host's ACIS reader and writer, checked by ezdxf.
#include <filesystem>
#include <fstream>
#include <map>

#include "dbbody.h"
#include "dbsol3d.h"
#include "dxf_tools.h"
#include "kvhost.h"
#include "testhost.h"
#include "utilities.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TempDir;
using kvtest::W;

int RunScript(const std::string& script, const std::string& args, std::string& output) {
    return kvtest::RunPython(std::string(KV_UTILITY_SCRIPTS) + "/" + script, args, output);
}

class ExchangeTest : public HostTest {
  protected:
    std::map<std::wstring, int> ClassesOnLayers() {
        std::map<std::wstring, int> counts;
        kvtest::ForEachEntity(db(), [&](const AcDbObjectId&, AcDbEntity* entity) {
            ACHAR* layer = entity->layer();
            ++counts[std::wstring(entity->isA()->name()) + L"@" + layer];
            acutDelString(layer);
        });
        return counts;
    }
};

TEST_F(ExchangeTest, Import2dDataImportsTheFamilyAndDeletesIt) {
    TempDir temp;
    std::string output;
    ASSERT_EQ(RunScript("plan_drawings.py", "make " + temp.file(""), output), 0) << output;
    std::ofstream(temp.file("plan.dwg")) << "not a DXF file";
    std::ofstream(temp.file("other.dxf")) << "not of the family";

    int count = -1;
    ASSERT_EQ(Import2dData(W(temp.file("plan.dwg")).c_str(), count), 1) << kvwin32::ToUtf8(console.shown);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(fs::exists(temp.file("plan1.dxf")));
    EXPECT_FALSE(fs::exists(temp.file("plan2.dxf")));
    EXPECT_TRUE(fs::exists(temp.file("plan.dwg")));
    EXPECT_TRUE(fs::exists(temp.file("other.dxf")));
    const std::map<std::wstring, int> expected{{L"AcDbLine@Walls", 1},           {L"AcDbPolyline@Walls", 1},
                                               {L"AcDbCircle@Doors", 1},         {L"AcDbArc@Furniture", 1},
                                               {L"AcDb2dPolyline@Furniture", 1}, {L"AcDbText@Furniture", 1}};
    EXPECT_EQ(ClassesOnLayers(), expected);

    std::wstring error;
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("saved.dxf")), error)) << kvwin32::ToUtf8(error);
    ASSERT_EQ(RunScript("plan_drawings.py", "audit " + temp.file("saved.dxf"), output), 0) << output;
    EXPECT_NE(
        output.find("ARC@Furniture=1 CIRCLE@Doors=1 LINE@Walls=1 LWPOLYLINE@Walls=1 POLYLINE@Furniture=1 "
                    "TEXT@Furniture=1"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("Doors:5"), std::string::npos) << output; // the layer as its file had it
    EXPECT_NE(output.find("Walls:3"), std::string::npos) << output;
}

TEST_F(ExchangeTest, Import2dDataGoesOnPastAFileItCannotRead) {
    TempDir temp;
    std::string output;
    ASSERT_EQ(RunScript("plan_drawings.py", "make " + temp.file(""), output), 0) << output;
    std::ofstream(temp.file("plan2.dxf"), std::ios::trunc) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n";
    const size_t before = modelSpaceIds(true).size();

    int count = -1;
    EXPECT_EQ(Import2dData(W(temp.file("plan.dwg")).c_str(), count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(fs::exists(temp.file("plan1.dxf")));
    EXPECT_TRUE(fs::exists(temp.file("plan2.dxf")));
    EXPECT_EQ(modelSpaceIds(true).size(), before + 3);
    const std::wstring message = L"Unable to read 2D data from plan2.dxf";
    const size_t at = console.shown.find(message);
    ASSERT_NE(at, std::wstring::npos) << kvwin32::ToUtf8(console.shown);
    const size_t after = at + message.size();
    EXPECT_TRUE(after == console.shown.size() || console.shown[after] != L'\n'); // no line break of its own

    count = -1;
    EXPECT_EQ(Import2dData(W(temp.file("none")).c_str(), count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_NE(console.shown.find(L"Unable to read 2D data\n"), std::wstring::npos);
}

TEST_F(ExchangeTest, ImportDxfLeavesTheDrawingAsItWasOnABadFile) {
    TempDir temp;
    std::ofstream(temp.file("bad.dxf")) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n";
    append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)));
    EXPECT_EQ(ImportDxf(W(temp.file("bad.dxf")).c_str(), 1), 0);
    EXPECT_EQ(ImportDxf(W(temp.file("missing.dxf")).c_str(), 0), 0);
    EXPECT_EQ(modelSpaceIds(true).size(), 1u);
}

// Every SAT sample the host reads: imported with a placement, exported, and
// read back by our reader and by ezdxf's ACIS module.
TEST_F(ExchangeTest, SatSamplesImportAndExport) {
    TempDir temp;
    AcGeMatrix3d move;
    move.setToTranslation(AcGeVector3d(10, -20, 30));
    int readable = 0;
    for (const auto& file : fs::directory_iterator(fs::path(KV_SAMPLES_DIR) / "sat")) {
        const std::wstring path = W(file.path().string());
        SCOPED_TRACE(file.path().filename().string());
        AcDbVoidPtrArray direct;
        const Acad::ErrorStatus es = AcDbBody::acisIn(path.c_str(), direct);
        const size_t before = modelSpaceIds(true).size();
        if (es != Acad::eOk) {
            EXPECT_EQ(ImportSat(path.c_str(), move, 1), 0);
            EXPECT_EQ(LastUtilityErrorText(), ErrorStatusText(es));
            EXPECT_EQ(modelSpaceIds(true).size(), before);
            continue;
        }
        ++readable;
        ASSERT_EQ(ImportSat(path.c_str(), move, 1), 1);
        const std::vector<AcDbObjectId> all = modelSpaceIds(true);
        ASSERT_EQ(all.size(), before + size_t(direct.length()));
        AcArray<AcDbObjectId> added;
        for (int i = 0; i < direct.length(); ++i) {
            std::unique_ptr<AcDbEntity> original(static_cast<AcDbEntity*>(direct[i]));
            AcDbEntity* imported = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(imported, all[before + i], AcDb::kForRead), Acad::eOk);
            EXPECT_EQ(imported->isA(), original->isA());
            AcDbExtents a, b;
            original->transformBy(move);
            original->getGeomExtents(a);
            imported->getGeomExtents(b);
            EXPECT_TRUE(a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint()));
            imported->close();
            added.append(all[before + i]);
        }

        const std::string sat = temp.file(file.path().stem().string() + ".sat");
        ASSERT_EQ(ExportSat(added, W(sat).c_str()), 1);
        AcDbVoidPtrArray back;
        ASSERT_EQ(AcDbBody::acisIn(W(sat).c_str(), back), Acad::eOk);
        EXPECT_EQ(back.length(), added.length());
        for (int i = 0; i < back.length(); ++i) {
            std::unique_ptr<AcDbEntity> read(static_cast<AcDbEntity*>(back[i]));
            AcDbEntity* imported = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(imported, added[i], AcDb::kForRead), Acad::eOk);
            AcDbExtents a, b;
            read->getGeomExtents(a);
            imported->getGeomExtents(b);
            EXPECT_TRUE(a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint()));
            imported->close();
        }
        const std::string dxf = temp.file(file.path().stem().string() + ".dxf");
        kvdrawing::NewDrawing();
        ASSERT_EQ(ImportSat(W(sat).c_str(), AcGeMatrix3d::kIdentity, 0), 1);
        std::wstring error;
        ASSERT_TRUE(kvdrawing::SaveDrawing(W(dxf), error)) << kvwin32::ToUtf8(error);
        std::string output;
        bool solids = false;
        kvtest::ForEachEntity(
            db(), [&](const AcDbObjectId&, AcDbEntity* e) { solids |= e->isA() == AcDb3dSolid::desc(); });
        if (solids) {
            EXPECT_EQ(RunScript("check_sat_export.py", dxf + " " + sat, output), 0) << output;
        }
        kvdrawing::NewDrawing();
    }
    EXPECT_GE(readable, 3);
}

TEST_F(ExchangeTest, SatFailuresAreNamed) {
    TempDir temp;
    std::ofstream(temp.file("empty.sat"));
    EXPECT_EQ(ImportSat(W(temp.file("empty.sat")).c_str(), AcGeMatrix3d::kIdentity, 1), 0);
    EXPECT_FALSE(LastUtilityErrorText().IsEmpty());
    EXPECT_TRUE(modelSpaceIds(true).empty());

    // Nothing to write, and an entity the writer does not take.
    AcArray<AcDbObjectId> ids;
    EXPECT_EQ(ExportSat(ids, W(temp.file("none.sat")).c_str()), 0);
    EXPECT_EQ(LastUtilityErrorText(), ErrorStatusText(Acad::eInvalidInput));
    ids.append(append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))));
    SetLastUtilityErrorText(L"");
    EXPECT_EQ(ExportSat(ids, W(temp.file("line.sat")).c_str()), 0);
    EXPECT_EQ(LastUtilityErrorText(), ErrorStatusText(Acad::eInvalidInput));
    // The entity was closed again whatever the write gave.
    AcDbEntity* line = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(line, ids[0], AcDb::kForWrite), Acad::eOk);
    if (line) line->close();
}

} // namespace
