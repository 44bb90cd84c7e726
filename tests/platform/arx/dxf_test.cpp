#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>

#include "solid_body.h"

#include "dbfiler.h"
#include "dbproxy.h"
#include "dbsol3d.h"
#include "dxf_tools.h"
#include "kvhost.h"
#include "testhost.h"
#include "utf8.h"

namespace {

const std::string kSamples = KV_SAMPLES_DIR "/dxf";
const std::string kScripts = KV_DRAWING_SCRIPTS;

using kvtest::TempDir;
using kvtest::TouchAll;
using kvtest::W;

// Runs a python script of this folder with ezdxf.
int RunPython(const std::string& script, const std::string& args, std::string& output) {
    return kvtest::RunPython(kScripts + "/" + script, args, output);
}

int CountEntities(AcDbDatabase* db) {
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return -1;
    int count = 0;
    for (const AcDbObjectId& id : space->entityIds())
        count += id.isErased() ? 0 : 1;
    space->close();
    return count;
}

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(kSamples.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".dxf") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SampleRoundTrip : public HostTest, public ::testing::WithParamInterface<std::string> {};

// Every sample opens; saved as read and saved with every modelled entity
// rewritten, ezdxf finds the same entities and handles and no audit error.
TEST_P(SampleRoundTrip, SavesWhatItReadForEzdxf) {
    TempDir temp;
    const std::string source = kSamples + "/" + GetParam();
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(source), error)) << kvwin32::ToUtf8(error);
    // Every curve opens as its own class.
    kvtest::ForEachEntity(db(), [&](const AcDbObjectId& id, AcDbEntity* entity) {
        if (const auto* proxy = AcDbProxyEntity::cast(entity)) {
            for (const char* curve :
                 {"LINE", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE", "RAY", "XLINE"})
                EXPECT_NE(proxy->originalDxfName(), curve) << handleText(id);
        }
    });
    std::string output;
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("as_read.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(RunPython("dxf_compare.py", source + " " + temp.file("as_read.dxf"), output), 0) << output;
    TouchAll(db());
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("rewritten.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(RunPython("dxf_compare.py", source + " " + temp.file("rewritten.dxf"), output), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleRoundTrip, ::testing::ValuesIn(SampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

using DxfTest = HostTest;

TEST_F(DxfTest, EzdxfDrawingComesBackWithEntitiesLayersColoursAndSolid) {
    TempDir temp;
    std::string output;
    ASSERT_EQ(kvtest::RunSharedPython("make_drawing.py", temp.file("made.dxf"), output), 0) << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("made.dxf")), error)) << kvwin32::ToUtf8(error);

    // What the host read, seen through its own API.
    std::map<std::wstring, int> classes;
    kvtest::ForEachEntity(db(), [&](const AcDbObjectId&, AcDbEntity* entity) {
        ++classes[entity->isA()->name()];
        if (auto* mesh = AcDbPolygonMesh::cast(entity)) {
            EXPECT_EQ(mesh->mSize(), 3);
            EXPECT_EQ(mesh->nSize(), 4);
        }
    });
    EXPECT_EQ(classes, (std::map<std::wstring, int>{{L"AcDbPolyFaceMesh", 2},
                                                    {L"AcDbPolygonMesh", 2},
                                                    {L"AcDbFace", 1},
                                                    {L"AcDbSolid", 1},
                                                    {L"AcDbLine", 1},
                                                    {L"AcDbPoint", 1},
                                                    {L"AcDb3dSolid", 1},
                                                    {L"AcDbProxyEntity", 1}}));
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db()->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* grey = nullptr;
    ASSERT_EQ(layers->getAt(L"Grey", grey, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(grey->color().colorIndex(), 8);
    grey->close();
    layers->close();

    TouchAll(db());
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("saved.dxf")), error));
    EXPECT_EQ(kvtest::RunSharedPython("check_drawing.py",
                                      temp.file("made.dxf") + " " + temp.file("saved.dxf"), output),
              0)
        << output;
}

// New objects take handles above every handle of the file, and the saved
// file says so in $HANDSEED.
TEST_F(DxfTest, NewEntitiesGetFreshHandlesAboveTheSeed) {
    TempDir temp;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(kSamples + "/libredwg_example_2000.dxf"), error));
    const uint64_t seed = db()->handseed().value();
    const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3)));
    EXPECT_GE(id.handle().value(), seed);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("new.dxf")), error));
    std::ofstream(temp.file("check.py")) << "import sys, ezdxf\n"
                                            "doc = ezdxf.readfile(sys.argv[1])\n"
                                            "e = doc.entitydb.get(sys.argv[2])\n"
                                            "assert e is not None and e.dxftype() == 'LINE', e\n"
                                            "assert int(doc.header['$HANDSEED'], 16) > int(sys.argv[2], 16)\n"
                                            "errors = doc.audit().errors\n"
                                            "assert not errors, [x.message for x in errors]\n";
    std::string output;
    const std::string command = std::string(KV_PYTHON) + " " + temp.file("check.py") + " " +
                                temp.file("new.dxf") + " " + kvwin32::ToUtf8(handleText(id));
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// A drawing never read from a file saves as a DXF that ezdxf reads whole.
TEST_F(DxfTest, NewDrawingSavesForEzdxf) {
    TempDir temp;
    auto* mesh = new AcDbPolyFaceMesh;
    for (int i = 0; i < 3; ++i) {
        auto* vertex = new AcDbPolyFaceMeshVertex(AcGePoint3d(i, i * i, 0));
        ASSERT_EQ(mesh->appendVertex(vertex), Acad::eOk);
        vertex->close();
    }
    auto* face = new AcDbFaceRecord(1, 2, -3, 0);
    ASSERT_EQ(mesh->appendFaceRecord(face), Acad::eOk);
    face->close();
    const AcDbObjectId meshId = append(mesh);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
    AcCmColor color;
    color.setRGB(1, 2, 3);
    line->setColor(color);
    const AcDbObjectId lineId = append(line);
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(L"Added");
    ASSERT_EQ(layers->add(layer), Acad::eOk);
    layer->close();
    layers->close();
    std::wstring error;
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("new.dxf")), error)) << kvwin32::ToUtf8(error);
    std::ofstream(temp.file("check.py"))
        << "import sys, ezdxf\n"
           "doc = ezdxf.readfile(sys.argv[1])\n"
           "mesh, line = doc.entitydb.get(sys.argv[2]), doc.entitydb.get(sys.argv[3])\n"
           "assert mesh.dxftype() == 'POLYLINE' and mesh.is_poly_face_mesh\n"
           "faces = [v for v in mesh.vertices if v.is_face_record]\n"
           "assert len(faces) == 1 and faces[0].dxf.vtx2 == -3, faces\n"
           "assert line.dxftype() == 'LINE' and line.dxf.true_color == 0x010203\n"
           "assert 'Added' in doc.layers\n"
           "errors = doc.audit().errors\n"
           "assert not errors, [x.message for x in errors]\n";
    const std::string command = std::string(KV_PYTHON) + " " + temp.file("check.py") + " " +
                                temp.file("new.dxf") + " " + kvwin32::ToUtf8(handleText(meshId)) + " " +
                                kvwin32::ToUtf8(handleText(lineId));
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// SAT text comes back whole through the cipher, from the host and from
// ezdxf: long lines cut into 255-character pieces (here with the space after
// a ciphered 'A' cut off into the next piece), in text large enough to be
// ciphered and read in several parallel parts.
TEST_F(DxfTest, SatTextComesBackThroughTheCipher) {
    TempDir temp;
    std::string sat = "21500 0 1 0\n@7 unknown 23 Autodesk AutoCAD 21.0\n";
    for (int i = 0; sat.size() < (size_t(3) << 20); ++i) {
        sat += "point $-1 -1 -1 $-1 " + std::to_string(i) + " 1.5 -2.75 #\n";
        if (i % 997 == 0) sat += std::string(300 + i % 7, 'A') + " @_~^ end\n";
    }
    sat += "End-of-ASM-data\n";
    auto* solid = new AcDb3dSolid;
    ASSERT_EQ(solid->setSatText(sat), Acad::eOk);
    const AcDbObjectId id = append(solid);
    const AcDbHandle handle = id.handle();
    const std::string handleName = kvwin32::ToUtf8(handleText(id));
    std::wstring error;
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("sat.dxf")), error)) << kvwin32::ToUtf8(error);
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("sat.dxf")), error)) << kvwin32::ToUtf8(error);
    AcDb3dSolid* read = nullptr;
    AcDbObjectId readId;
    ASSERT_EQ(db()->getAcDbObjectId(readId, false, handle), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(read, readId, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(read->satText() == sat);
    read->close();
    std::ofstream(temp.file("sat.txt"), std::ios::binary) << sat;
    std::ofstream(temp.file("check.py")) << "import sys, ezdxf\n"
                                            "doc = ezdxf.readfile(sys.argv[1])\n"
                                            "solid = doc.entitydb.get(sys.argv[2])\n"
                                            "expected = open(sys.argv[3]).read().split('\\n')[:-1]\n"
                                            "got = list(solid.acis_data)\n"
                                            "assert got == expected, (len(got), len(expected))\n";
    const std::string command = std::string(KV_PYTHON) + " " + temp.file("check.py") + " " +
                                temp.file("sat.dxf") + " " + handleName + " " + temp.file("sat.txt");
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// A drawing read from R12 saves as R2010, so a solid added to it is kept.
TEST_F(DxfTest, R12DrawingSavesAsR2010WithASolid) {
    TempDir temp;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(kSamples + "/libredwg_example_r12.dxf"), error));
    append(new AcDb3dSolid);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("r12.dxf")), error)) << kvwin32::ToUtf8(error);
    std::ofstream(temp.file("check.py")) << "import sys, ezdxf\n"
                                            "doc = ezdxf.readfile(sys.argv[1])\n"
                                            "assert doc.dxfversion == 'AC1024', doc.dxfversion\n"
                                            "assert not doc.audit().errors\n"
                                            "assert len(doc.modelspace().query('3DSOLID')) == 1\n"
                                            "view = doc.layout('Layout1').query('VIEWPORT')[0]\n"
                                            "assert view.dxf.view_center_point.isclose((133.35, 101.6), "
                                            "abs_tol=1e-4)\n"
                                            "assert abs(view.dxf.view_height - 228.4222) < 1e-4\n";
    const std::string command =
        std::string(KV_PYTHON) + " " + temp.file("check.py") + " " + temp.file("r12.dxf");
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// An R12 file without handles, tables or blocks: every record gets a fresh
// handle, the tables, blocks and objects R2010 requires are made, and ANSI
// text becomes UTF-8.
TEST_F(DxfTest, BareR12DrawingGetsWhatR2010Requires) {
    TempDir temp;
    std::ofstream(temp.file("bare.dxf"), std::ios::binary)
        << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n1.0\n31\n0.0\n"
           "0\nTEXT\n8\nWALLS\n10\n1.0\n20\n2.0\n30\n0.0\n40\n2.5\n1\ncaf\xe9\n73\n2\n"
           "0\nENDSEC\n0\nEOF\n";
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("bare.dxf")), error)) << kvwin32::ToUtf8(error);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("saved.dxf")), error)) << kvwin32::ToUtf8(error);
    std::ofstream(temp.file("check.py"))
        << "import sys, ezdxf\n"
           "doc = ezdxf.readfile(sys.argv[1])\n"
           "assert doc.dxfversion == 'AC1024', doc.dxfversion\n"
           "errors = doc.audit().errors\n"
           "assert not errors, [e.message for e in errors]\n"
           "msp = doc.modelspace()\n"
           "assert [e.dxftype() for e in msp] == ['LINE', 'TEXT']\n"
           "text = msp.query('TEXT')[0]\n"
           "assert text.dxf.text == 'caf\\u00e9', text.dxf.text\n"
           "assert text.dxf.valign == 2\n"
           "lines = open(sys.argv[1]).read().split('\\n')\n"
           "pairs = list(zip(lines[0::2], lines[1::2]))\n"
           "body = pairs[pairs.index(('0', 'ENDSEC')) + 1:]\n"
           "marks = ('SECTION', 'ENDSEC', 'ENDTAB', 'EOF')\n"
           "records = sum(1 for c, v in body if c == '0' and v not in marks)\n"
           "handles = [int(v, 16) for c, v in body if c in ('5', '105')]\n"
           "assert len(set(handles)) == len(handles) == records\n"
           "seed = int(doc.header['$HANDSEED'], 16)\n"
           "assert max(handles) < seed\n";
    const std::string command =
        std::string(KV_PYTHON) + " " + temp.file("check.py") + " " + temp.file("saved.dxf");
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// A file that says R12 yet holds curve kinds of later releases (ezdxf
// itself refuses to read it): saved as R2010, each record gets the subclass
// marker its kind wants, and ezdxf finds the curves as the host read them.
TEST_F(DxfTest, R12FileWithLaterCurveKindsSavesAsR2010) {
    TempDir temp;
    std::ofstream(temp.file("late.dxf"), std::ios::binary)
        << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nELLIPSE\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n11\n3.0\n21\n0.0\n31\n0.0\n40\n0.5\n41\n0.0\n42\n"
           "6.283185307179586\n"
           "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0.0\n20\n0.0\n42\n0.5\n10\n2.0\n20\n0.0\n10\n2.0\n20\n2."
           "0\n"
           "0\nRAY\n8\n0\n10\n1.0\n20\n1.0\n30\n1.0\n11\n0.0\n21\n1.0\n31\n0.0\n"
           "0\nXLINE\n8\n0\n10\n1.0\n20\n1.0\n30\n1.0\n11\n1.0\n21\n0.0\n31\n0.0\n"
           "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0.0\n40\n0.0\n40\n0.0\n40\n0.0\n40\n1.0\n"
           "40\n1.0\n40\n1.0\n40\n1.0\n10\n0.0\n20\n0.0\n30\n0.0\n10\n1.0\n20\n2.0\n30\n0.0\n10\n3.0\n20\n1."
           "0\n"
           "30\n0.0\n10\n4.0\n20\n4.0\n30\n0.0\n"
           "0\nENDSEC\n0\nEOF\n";
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("late.dxf")), error)) << kvwin32::ToUtf8(error);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("saved.dxf")), error)) << kvwin32::ToUtf8(error);
    std::ofstream(temp.file("check.py"))
        << "import sys, ezdxf\n"
           "from ezdxf.math import Vec3\n"
           "doc = ezdxf.readfile(sys.argv[1])\n"
           "assert doc.dxfversion == 'AC1024', doc.dxfversion\n"
           "assert not doc.audit().errors, [e.message for e in doc.audit().errors]\n"
           "msp = doc.modelspace()\n"
           "assert [e.dxftype() for e in msp] == ['ELLIPSE', 'LWPOLYLINE', 'RAY', 'XLINE', 'SPLINE']\n"
           "ellipse, lw, ray, xline, spline = msp\n"
           "assert ellipse.start_point.isclose((4, 2, 0)) and ellipse.dxf.ratio == 0.5\n"
           "assert lw.closed and lw.get_points('xyb')[0] == (0, 0, 0.5)\n"
           "assert Vec3(ray.dxf.unit_vector).isclose((0, 1, 0)) and Vec3(xline.dxf.start).isclose((1, 1, "
           "1))\n"
           "assert spline.construction_tool().point(1.0).isclose((4, 4, 0))\n";
    const std::string command =
        std::string(KV_PYTHON) + " " + temp.file("check.py") + " " + temp.file("saved.dxf");
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// An entity R12 cannot hold, and so the host cannot bring up to R2010 with
// sure meaning, fails the save visibly; the file on disk stays as it was.
TEST_F(DxfTest, R12EntityThatCannotBeUpgradedFailsTheSave) {
    TempDir temp;
    std::ofstream(temp.file("odd.dxf"), std::ios::binary)
        << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n1.0\n31\n0.0\n"
           "0\nMTEXT\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n"
           "0\nENDSEC\n0\nEOF\n";
    std::ofstream(temp.file("target.dxf"), std::ios::binary) << "kept";
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("odd.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_FALSE(kvdrawing::SaveDrawing(W(temp.file("target.dxf")), error));
    EXPECT_NE(kvwin32::ToUtf8(error).find("holds MTEXT entities"), std::string::npos)
        << kvwin32::ToUtf8(error);
    std::ifstream in(temp.file("target.dxf"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

// A 3D solid whose body the SAT writer refuses (a loop of two vertices)
// fails SAVEAS: the message names the entity and why, the old file stays and
// no temporary file is left beside it.
TEST_F(DxfTest, EntityThatCannotBeWrittenFailsTheSave) {
    TempDir temp;
    kvf::Polyhedron sliver;
    for (int i = 0; i < 3; ++i)
        sliver.addPoint(i, 0, 0);
    const uint32_t loop[] = {0, 1};
    sliver.addFace(loop, 2);
    auto* solid = new AcDb3dSolid;
    ASSERT_EQ(solid->setBody(kvtest::BodyOf(sliver)), Acad::eOk);
    const AcDbObjectId id = append(solid);
    wchar_t handle[20];
    id.handle().getIntoAsciiBuffer(handle, 20);
    std::ofstream(temp.file("target.dxf"), std::ios::binary) << "kept";
    console.answers = {W(temp.file("target.dxf"))};
    kvhost::RunCommandLine(L"SAVEAS");
    const std::string output = kvwin32::ToUtf8(console.shown);
    EXPECT_NE(output.find("not saved: the 3DSOLID " + kvwin32::ToUtf8(handle) + " cannot be written"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("fewer than 3 vertices"), std::string::npos) << output;
    std::ifstream in(temp.file("target.dxf"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    std::vector<std::string> names;
    if (DIR* dir = opendir(temp.file("").c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    EXPECT_EQ(names, std::vector<std::string>{"target.dxf"});
}

// Another program's polyface of 63,600 face records is read whole, and saved
// whole when the host writes it from its objects.
TEST_F(DxfTest, PolyfaceBeyondTheApiLimitIsKeptWhole) {
    TempDir temp;
    std::string output;
    ASSERT_EQ(kvtest::RunSharedPython("make_large_polyface.py", temp.file("made.dxf"), output), 0) << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("made.dxf")), error)) << kvwin32::ToUtf8(error);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const AcDbObjectId sphere = space->entityIds().front();
    space->close();
    AcDbObjectIdArray records;
    {
        AcDbPolyFaceMesh* mesh = nullptr;
        ASSERT_EQ(acdbOpenObject(mesh, sphere, AcDb::kForRead), Acad::eOk);
        mesh->subObjectIds(records);
        EXPECT_EQ(mesh->numVertices(), 31802);
        mesh->close();
    }
    EXPECT_EQ(records.length(), 31802 + 63600);
    // The API still stops at its limit.
    {
        AcDbPolyFaceMesh* mesh = nullptr;
        ASSERT_EQ(acdbOpenObject(mesh, sphere, AcDb::kForWrite), Acad::eOk);
        auto face = std::make_unique<AcDbFaceRecord>(1, 2, 3, 0);
        EXPECT_EQ(mesh->appendFaceRecord(face.get()), Acad::eInvalidMeshVertexIndex);
        mesh->close();
    }
    TouchAll(db());
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("saved.dxf")), error)) << kvwin32::ToUtf8(error);
    const std::string count = std::string(KV_PYTHON) + " -c \"import ezdxf, sys; " +
                              "e = ezdxf.readfile(sys.argv[1]).modelspace()[0]; " +
                              "sys.exit(0 if sum(v.is_face_record for v in e.vertices) == 63600 else 1)\" " +
                              temp.file("saved.dxf");
    EXPECT_EQ(std::system(count.c_str()), 0);
}

// Integers of a file are read as written; a number beyond a long's range
// goes to the nearer end.
TEST(DxfFiler, IntegersOutOfRangeGoToTheNearerEnd) {
    const long most = std::numeric_limits<long>::max(), least = std::numeric_limits<long>::min();
    const std::pair<const char*, long> cases[] = {{"42", 42},
                                                  {" -7 ", -7},
                                                  {"+3", 3},
                                                  {".5e70", most},
                                                  {"99999999999999999999", most},
                                                  {"-99999999999999999999", least},
                                                  {"nan", 0},
                                                  {"", 0}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AcDbDxfFiler::toInt(text), expected) << text;
}

// A bad file gives one message naming the file and what is wrong, and the
// drawing the host had stays as it was.
TEST_F(DxfTest, BadFilesLeaveTheDrawingAsItWas) {
    TempDir temp;
    std::wstring error;
    const std::string good = kSamples + "/ezdxf_torus_r2000.dxf";
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(good), error));
    const int entities = CountEntities(db());
    std::string sample;
    {
        std::ifstream in(good, std::ios::binary);
        sample.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    };
    std::string newer = sample;
    newer.replace(newer.find("AC1015"), 6, "AC1027");
    // Files of several megabytes are read in parallel parts: a fault far
    // into one is still named by its line.
    std::string big = "0\nSECTION\n2\nENTITIES\n";
    while (big.size() < (size_t(6) << 20))
        big += "0\nPOINT\n8\n0\n10\n1.5\n20\n2.5\n30\n3.5\n";
    const size_t badLine = 4 + 10 * 100000 + 5; // the code line "10" of a point past the first part
    std::string bad = big + "0\nENDSEC\n0\nEOF\n";
    size_t at = 0;
    for (size_t line = 1; line < badLine; ++line)
        at = bad.find('\n', at) + 1;
    bad.replace(at, 2, "1O");
    const std::string badExpected = "line " + std::to_string(badLine) + ": expected a group code, found '1O'";
    const std::string cut = big + "0\nENDSEC\n0\n";
    const std::string cutExpected =
        "line " + std::to_string(4 + 10 * ((big.size() - 21) / 33) + 3) + ": group code 0 has no value";
    const Case cases[] = {
        {"text.dxf", "Hello, this is not a drawing\n", "not a DXF file"},
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x00\x00", "binary DXF"},
        {"truncated.dxf", sample.substr(0, sample.size() / 2), "truncated"},
        {"newer.dxf", newer, "newer than R2010"},
        {"empty.dxf", "", "empty"},
        {"bad_late.dxf", bad, badExpected.c_str()},
        {"cut_late.dxf", cut, cutExpected.c_str()},
    };
    for (const Case& c : cases) {
        const std::string path = temp.file(c.name);
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_FALSE(kvdrawing::OpenDrawing(W(path), error)) << c.name;
        const std::string message = kvwin32::ToUtf8(error);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_EQ(CountEntities(db()), entities) << c.name;
        EXPECT_EQ(kvwin32::ToUtf8(kvdrawing::DrawingPath()), good);
    }
    EXPECT_FALSE(kvdrawing::OpenDrawing(W(temp.file("missing.dxf")), error));
    EXPECT_NE(kvwin32::ToUtf8(error).find("missing.dxf"), std::string::npos);
}

} // namespace
