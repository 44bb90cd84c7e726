// The host's solid entities on a fresh in-memory host: Booleans against exact
// volumes and CGAL called directly, refused operands, SAT files in and out,
// STL output checked by admesh, explode, copies and drawings.
#include "testhost.h"
#include "admesh.h"
#include "solid_body.h"
#include "cgal_reference.h"
#include "mesh_gen.h"

#include <kvformats/sat.h>
#include <kvmodeller/modeller.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "acedads.h"
#include "dbbody.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "utf8.h"

namespace {

namespace fs = std::filesystem;
const std::string kSamples = KV_SAMPLES_DIR;
const std::string kTmp = KV_TEST_TMP;

std::wstring W(const std::string& text) {
    return kvwin32::FromUtf8(text);
}

using kvtest::polyhedron;

std::unique_ptr<AcDb3dSolid> solidOf(const kvf::Polyhedron& body) {
    auto solid = std::make_unique<AcDb3dSolid>();
    EXPECT_EQ(solid->setBody(kvtest::BodyOf(body)), Acad::eOk);
    return solid;
}

double volumeOf(const AcDb3dSolid& solid) {
    return solid.body() ? kvm::volume(polyhedron(solid.body())) : 0.0;
}

// Takes ownership of what acisIn and explode hand over.
struct OwnedEntities {
    AcDbVoidPtrArray list;
    ~OwnedEntities() {
        for (int i = 0; i < list.length(); ++i)
            delete static_cast<AcDbEntity*>(list[i]);
    }
    AcDbEntity* at(int i) { return static_cast<AcDbEntity*>(list[i]); }
};

class SolidsTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        fs::create_directories(kTmp);
    }
};

TEST_F(SolidsTest, BooleansOfBoxesGiveExactVolumesAndConsumeTheOperand) {
    const struct {
        const char* name;
        kvf::Polyhedron a, b;
        AcDb::BoolOperType operation;
        double volume; // 0: the result is the null solid
    } cases[] = {
        {"unite", kvbench::box(0, 0, 0, 2, 2, 2), kvbench::box(1, 1, 1, 3, 3, 3), AcDb::kBoolUnite, 15},
        {"intersect", kvbench::box(0, 0, 0, 2, 2, 2), kvbench::box(1, 1, 1, 3, 3, 3), AcDb::kBoolIntersect,
         1},
        {"subtract", kvbench::box(0, 0, 0, 2, 2, 2), kvbench::box(1, 1, 1, 3, 3, 3), AcDb::kBoolSubtract, 7},
        {"coplanar overlap", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(0.5, 0.25, 0, 1.5, 1.25, 1),
         AcDb::kBoolUnite, 1.625},
        {"subtract everything", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(-1, -1, -1, 2, 2, 2),
         AcDb::kBoolSubtract, 0},
        {"disjoint intersection", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(2, 0, 0, 3, 1, 1),
         AcDb::kBoolIntersect, 0},
        {"unite into the null solid", kvf::Polyhedron(), kvbench::box(0, 0, 0, 1, 2, 3), AcDb::kBoolUnite, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = std::make_unique<AcDb3dSolid>();
        if (!c.a.empty()) target = solidOf(c.a);
        auto tool = solidOf(c.b);
        ASSERT_EQ(target->booleanOper(c.operation, tool.get()), Acad::eOk);
        EXPECT_TRUE(tool->isNull());
        EXPECT_EQ(target->isNull(), c.volume == 0);
        EXPECT_NEAR(volumeOf(*target), c.volume, 1e-9 * c.volume);
    }
}

TEST_F(SolidsTest, SphereMeshesMatchCgalCalledDirectly) {
    const kvf::Polyhedron a = kvbench::uvSphere(27, 0, 0, 0, 1.0);
    const kvf::Polyhedron b = kvbench::uvSphere(29, 0.61, 0.37, 0.23, 0.9);
    ASSERT_EQ(a.faceCount(), 2916u);
    for (const auto operation : {AcDb::kBoolUnite, AcDb::kBoolIntersect, AcDb::kBoolSubtract}) {
        auto target = solidOf(a), tool = solidOf(b);
        ASSERT_EQ(target->cleanBody(), Acad::eOk);
        ASSERT_EQ(target->booleanOper(operation, tool.get()), Acad::eOk);
        const double expected = kvbench::DirectVolume(kvbench::DirectOperation(int(operation)), a, b);
        EXPECT_NEAR(volumeOf(*target), expected, 1e-9 * expected) << operation;
    }
}

TEST_F(SolidsTest, BadOperandsAreRefusedAndLeftAsTheyWere) {
    const kvf::Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    const kvf::Polyhedron open = kvbench::withoutLastFace(cube);
    const kvf::Polyhedron oneTriangle = kvbench::loneTriangle();
    // Crossing far from where the tool cuts: only the full check sees it.
    const kvf::Polyhedron crossing =
        kvbench::join(kvbench::box(0, 0, 0, 2, 2, 2), kvbench::box(1, 1, 1, 3, 3, 3));
    const struct {
        const char* name;
        const kvf::Polyhedron& body;
        const char* reason;
    } cases[] = {
        {"open", open, "the shell is not closed"},
        {"one triangle", oneTriangle, "the shell is not closed"},
        {"self-intersecting", crossing, "faces intersect each other"},
    };
    const kvf::Polyhedron tool = kvbench::box(-1, -1, -1, 0.5, 0.5, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool bodyIsTarget : {true, false}) {
            auto bad = solidOf(c.body), good = solidOf(tool);
            console.shown.clear();
            AcDb3dSolid& target = bodyIsTarget ? *bad : *good;
            AcDb3dSolid& other = bodyIsTarget ? *good : *bad;
            EXPECT_EQ(target.booleanOper(AcDb::kBoolUnite, &other), Acad::eGeneralModelingFailure);
            EXPECT_EQ(polyhedron(bad->body()).faceCount(), c.body.faceCount());
            EXPECT_NEAR(volumeOf(*good), 1.5 * 1.5 * 1.5, 1e-12);
            EXPECT_NE(console.shown.find(std::wstring(L"Modeling Operation Error: ") + W(c.reason)),
                      std::wstring::npos)
                << kvwin32::ToUtf8(console.shown);
        }
        EXPECT_EQ(solidOf(c.body)->cleanBody(), Acad::eGeneralModelingFailure);
    }
    AcDb3dSolid null;
    EXPECT_EQ(null.cleanBody(), Acad::eGeneralModelingFailure);
    EXPECT_EQ(solidOf(cube)->booleanOper(AcDb::kBoolUnite, nullptr), Acad::eInvalidInput);
}

TEST_F(SolidsTest, CleanBodyMergesCoplanarNeighboursOnly) {
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
    const double holeLo[3] = {0.25, 0.25, -1}, holeHi[3] = {0.75, 0.75, 4};
    kvf::Polyhedron framed; // a tessellated box less a prism: faces with holes after the merge
    {
        auto outer = solidOf(kvbench::box(lo, hi, 4, true)), hole = solidOf(kvbench::box(holeLo, holeHi));
        ASSERT_EQ(outer->booleanOper(AcDb::kBoolSubtract, hole.get()), Acad::eOk);
        framed = polyhedron(outer->body());
    }
    const struct {
        const char* name;
        kvf::Polyhedron body;
        size_t minFaces, maxFaces, holes;
        double volume;
    } cases[] = {
        {"box of 192 triangles", kvbench::box(lo, hi, 4, true), 6, 6, 0, 6},
        {"framed box", framed, 10, 10, 2, 6 - 0.25 * 3},
        // The two triangles of a band's trapezoid merge only where rounding left them exactly coplanar.
        {"sphere", kvbench::uvSphere(10, 0, 0, 0, 1), 360, 400, 0,
         kvm::volume(kvbench::uvSphere(10, 0, 0, 0, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto solid = solidOf(c.body);
        ASSERT_EQ(solid->cleanBody(), Acad::eOk);
        const kvf::Polyhedron& body = polyhedron(solid->body());
        EXPECT_GE(body.faceCount(), c.minFaces);
        EXPECT_LE(body.faceCount(), c.maxFaces);
        EXPECT_EQ(body.loopCount() - body.faceCount(), c.holes);
        EXPECT_NEAR(kvm::volume(body), c.volume, 1e-12);
        EXPECT_EQ(kvm::checkSolid(body), kvm::Status::Ok);
    }
}

TEST_F(SolidsTest, TransformExtentsAndCloneWorkOnTheirOwnCopy) {
    auto solid = solidOf(kvbench::box(0, 0, 0, 1, 2, 3));
    AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(-5, 2, -1));
    move.entry[0][0] = -1; // and mirrored in x: faces must stay outwards
    ASSERT_EQ(solid->transformBy(move), Acad::eOk);
    AcDbExtents box;
    ASSERT_EQ(solid->getGeomExtents(box), Acad::eOk);
    EXPECT_TRUE(box.minPoint().isEqualTo(AcGePoint3d(-6, 2, -1)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(AcGePoint3d(-5, 4, 2)));
    EXPECT_NEAR(volumeOf(*solid), 6, 1e-12);

    solid->setColorIndex(1);
    std::unique_ptr<AcDb3dSolid> copy(AcDb3dSolid::cast(solid->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->colorIndex(), 1);
    EXPECT_TRUE(copy->objectId().isNull());
    EXPECT_NE(copy->body(), solid->body());
    ASSERT_EQ(copy->transformBy(AcGeMatrix3d::translation(AcGeVector3d(100, 0, 0))), Acad::eOk);
    ASSERT_EQ(solid->getGeomExtents(box), Acad::eOk);
    EXPECT_EQ(box.minPoint().x, -6);

    AcDb3dSolid null;
    EXPECT_EQ(null.getGeomExtents(box), Acad::eNullExtents);
    EXPECT_EQ(null.body(), nullptr);
    EXPECT_TRUE(null.isNull());
}

TEST_F(SolidsTest, StlOutPassesAdmeshWithEveryFaceTriangulated) {
    kvf::Polyhedron frame; // a face with a hole: 8 triangles on top and bottom
    {
        auto outer = solidOf(kvbench::box(0, 0, 0, 3, 3, 1)), hole = solidOf(kvbench::box(1, 1, -1, 2, 2, 2));
        ASSERT_EQ(outer->booleanOper(AcDb::kBoolSubtract, hole.get()), Acad::eOk);
        frame = polyhedron(outer->body());
    }
    const struct {
        const char* name;
        kvf::Polyhedron body;
    } cases[] = {{"sphere", kvbench::uvSphere(12, 1, 2, 3, 4)}, {"frame", frame}};
    for (const auto& c : cases) {
        std::vector<uint32_t> triangles;
        ASSERT_EQ(kvm::triangulate(c.body, triangles), kvm::Status::Ok);
        for (const bool ascii : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ascii ? " ascii" : " binary"));
            const std::string path = kTmp + "/" + c.name + (ascii ? "_ascii.stl" : "_binary.stl");
            // The host takes either separator, as the bridge's "%s\TVKTemp.stl" needs.
            std::wstring hostPath = W(path);
            hostPath[hostPath.rfind(L'/')] = L'\\';
            ASSERT_EQ(solidOf(c.body)->stlOut(hostPath.c_str(), ascii), Acad::eOk);
            const kvtest::AdmeshReport report = kvtest::runAdmesh(path);
            ASSERT_TRUE(report.ran);
            EXPECT_EQ(report.figures.at("Number of facets"), long(triangles.size() / 3));
            EXPECT_EQ(report.figures.at("Backwards edges"), 0);
            EXPECT_EQ(report.figures.at("Number of parts"), 1);
        }
    }
    AcDb3dSolid null;
    EXPECT_NE(null.stlOut(W(kTmp + "/null.stl").c_str(), false), Acad::eOk);
    EXPECT_EQ(solidOf(frame)->stlOut(W(kTmp + "/no/such/folder/x.stl").c_str(), false), Acad::eFileAccessErr);
}

TEST_F(SolidsTest, ExplodeGivesARegionPerFaceAndALinePerEdge) {
    auto solid = solidOf(kvbench::box(0, 0, 0, 1, 2, 3));
    solid->setColorIndex(3);
    OwnedEntities regions;
    ASSERT_EQ(solid->explode(regions.list), Acad::eOk);
    ASSERT_EQ(regions.list.length(), 6);
    double area = 0;
    for (int i = 0; i < 6; ++i) {
        const AcDbRegion* region = AcDbRegion::cast(regions.at(i));
        ASSERT_TRUE(region);
        EXPECT_EQ(region->colorIndex(), 3);
        OwnedEntities lines;
        ASSERT_EQ(region->explode(lines.list), Acad::eOk);
        ASSERT_EQ(lines.list.length(), 4);
        double perimeter = 0;
        for (int k = 0; k < 4; ++k) {
            const AcDbLine* line = AcDbLine::cast(lines.at(k));
            ASSERT_TRUE(line);
            perimeter += line->startPoint().distanceTo(line->endPoint());
        }
        area += perimeter; // 2 * (a + b) per face
        EXPECT_EQ(polyhedron(region->body()).vertexCount(), 4u);
    }
    EXPECT_NEAR(area, 4 * (1 + 2 + 3) * 2, 1e-12);
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(SolidsTest, AcisInSortsBodiesIntoSolidsRegionsAndBodies) {
    kvf::Polyhedron sheet, openBox = kvbench::box(0, 0, 0, 1, 1, 1);
    for (double v : {0.0, 10.0})
        sheet.addPoint(v, 0, 5), sheet.addPoint(v, 10, 5);
    const uint32_t square[4] = {0, 2, 3, 1};
    sheet.addFace(square, 4);
    sheet.closed = false;
    openBox.loopVertices.resize(openBox.loopVertices.size() - 4);
    openBox.loopStart.pop_back();
    openBox.faceLoopStart.pop_back();
    openBox.closed = false;
    const kvf::Polyhedron cube = kvbench::box(-1, -2, -3, 4, 5, 6);
    const std::string path = kTmp + "/three.sat";
    ASSERT_FALSE(kvf::writeSatFile(path, {&cube, &sheet, &openBox}));

    OwnedEntities read;
    ASSERT_EQ(AcDbBody::acisIn(W(path).c_str(), read.list), Acad::eOk);
    ASSERT_EQ(read.list.length(), 3);
    EXPECT_STREQ(read.at(0)->isA()->name(), L"AcDb3dSolid");
    EXPECT_STREQ(read.at(1)->isA()->name(), L"AcDbRegion");
    EXPECT_STREQ(read.at(2)->isA()->name(), L"AcDbBody");
    auto* solid = AcDb3dSolid::cast(read.at(0));
    EXPECT_NEAR(volumeOf(*solid), 5 * 7 * 9, 1e-9);
    EXPECT_EQ(solid->cleanBody(), Acad::eOk);
    EXPECT_TRUE(read.at(0)->objectId().isNull());

    // Written back, the file reads into the same three.
    const std::string again = kTmp + "/again.sat";
    ASSERT_EQ(AcDbBody::acisOut(W(again).c_str(), read.list), Acad::eOk);
    OwnedEntities reread;
    ASSERT_EQ(AcDbBody::acisIn(W(again).c_str(), reread.list), Acad::eOk);
    ASSERT_EQ(reread.list.length(), 3);
    EXPECT_NEAR(volumeOf(*AcDb3dSolid::cast(reread.at(0))), 5 * 7 * 9, 1e-9);
    EXPECT_STREQ(reread.at(1)->isA()->name(), L"AcDbRegion");

    AcDbVoidPtrArray wrong;
    AcDbLine line;
    wrong.append(&line);
    EXPECT_EQ(AcDbBody::acisOut(W(again).c_str(), wrong), Acad::eInvalidInput);
    EXPECT_EQ(AcDbBody::acisOut(W(again).c_str(), AcDbVoidPtrArray()), Acad::eInvalidInput);
    EXPECT_EQ(AcDbBody::acisOut(W(kTmp + "/no/such/folder/x.sat").c_str(), read.list), Acad::eFileAccessErr);
}

TEST_F(SolidsTest, BadSatFilesGiveTheirStatusAndTheReadersMessage) {
    std::string good;
    const kvf::Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    ASSERT_FALSE(kvf::writeSatText(good, {&cube}));
    writeText(kTmp + "/truncated.sat", good.substr(0, good.size() / 2));
    writeText(kTmp + "/version.sat", "99999 0 1 0\n@7 unknown 14 ACIS 99.0 NT 24 Mon Jan 01 00:00:00 2024\n"
                                     "1 9.9999999999999995e-07 1e-10\n");
    writeText(kTmp + "/empty.sat", "");
    // A spline surface with no B-spline data of its own.
    std::string procedural = good;
    const size_t plane = procedural.find("plane-surface");
    ASSERT_NE(plane, std::string::npos);
    procedural.replace(plane, procedural.find(" #", plane) + 2 - plane,
                       "spline-surface $-1 -1 $-1 forward { exactsur 0 } I I I I #");
    writeText(kTmp + "/procedural.sat", procedural);
    const struct {
        const char* name;
        std::string path;
        Acad::ErrorStatus status;
    } cases[] = {
        {"missing", kTmp + "/missing.sat", Acad::eFileNotFound},
        {"truncated", kTmp + "/truncated.sat", Acad::eCannotRestoreFromAcisFile},
        {"unknown version", kTmp + "/version.sat", Acad::eCannotRestoreFromAcisFile},
        {"empty", kTmp + "/empty.sat", Acad::eCannotRestoreFromAcisFile},
        {"procedural surface", kTmp + "/procedural.sat", Acad::eNotYetImplemented},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.shown.clear();
        OwnedEntities read;
        EXPECT_EQ(AcDbBody::acisIn(W(c.path).c_str(), read.list), c.status);
        EXPECT_EQ(read.list.length(), 0);
        // The reader's "file:line: reason" on the command line.
        EXPECT_EQ(console.shown.rfind(W(c.path) + L":", 0), 0u) << kvwin32::ToUtf8(console.shown);
    }
}

// Every sample SAT file reads: planar bodies as polyhedra, curved ones kept
// exactly and divided into facets on use. The volumes are compared with
// ezdxf's in solids_peer.py.
TEST_F(SolidsTest, SampleSatFilesReadIntoSolids) {
    int solids = 0, curved = 0;
    const std::string written =
        (fs::temp_directory_path() / ("kv_acisout_" + std::to_string(getpid()) + ".sat")).string();
    for (const auto& entry : fs::directory_iterator(kSamples + "/sat")) {
        SCOPED_TRACE(entry.path().filename().string());
        OwnedEntities read;
        ASSERT_EQ(AcDbBody::acisIn(W(entry.path().string()).c_str(), read.list), Acad::eOk);
        bool fileCurved = false;
        for (int i = 0; i < read.list.length(); ++i) {
            auto* solid = AcDb3dSolid::cast(read.at(i));
            ASSERT_TRUE(solid);
            const bool exact = !solid->satText().empty();
            EXPECT_EQ(solid->cleanBody(), Acad::eOk);
            EXPECT_GT(volumeOf(*solid), 0);
            // Reading and using a curved body leaves its text as read.
            EXPECT_EQ(!solid->satText().empty(), exact);
            ++(exact ? curved : solids);
            fileCurved = fileCurved || exact;
        }
        if (!fileCurved) continue;
        // Written back, the bodies read to the same surfaces and vertices.
        ASSERT_EQ(AcDbBody::acisOut(W(written).c_str(), read.list), Acad::eOk);
        const kvf::SatReadResult original = kvf::readSatFile(entry.path().string());
        const kvf::SatReadResult again = kvf::readSatFile(written);
        fs::remove(written);
        ASSERT_TRUE(again.ok()) << again.error.describe();
        ASSERT_EQ(again.exactBodies.size(), original.exactBodies.size());
        for (size_t b = 0; b < original.exactBodies.size(); ++b) {
            const kvf::Brep &was = original.exactBodies[b], &is = again.exactBodies[b];
            EXPECT_EQ(is.vertices, was.vertices);
            ASSERT_EQ(is.surfaces.size(), was.surfaces.size());
            for (size_t k = 0; k < was.surfaces.size(); ++k)
                EXPECT_EQ(is.surfaces[k].type, was.surfaces[k].type);
        }
    }
    EXPECT_GE(solids, 8);
    EXPECT_GE(curved, 8);
}

// A curved solid moved, turned and scaled stays exact: its text carries the
// transform, and the facets land where the moved solid is.
TEST_F(SolidsTest, CurvedSolidMovesInItsOwnText) {
    for (const char* file : {"meshkit_cyl_grps.sat", "inventorloader_Dice.sat"}) {
        SCOPED_TRACE(file);
        OwnedEntities read;
        ASSERT_EQ(AcDbBody::acisIn(W(kSamples + "/sat/" + file).c_str(), read.list), Acad::eOk);
        auto* solid = AcDb3dSolid::cast(read.at(0));
        ASSERT_TRUE(solid);
        AcDbExtents before, after;
        ASSERT_EQ(solid->getGeomExtents(before), Acad::eOk);
        const double volume = volumeOf(*solid);
        // A quarter turn about z, twice the size, then a move.
        AcGeMatrix3d move;
        const double rows[3][4] = {{0, -2, 0, 10}, {2, 0, 0, 20}, {0, 0, 2, 30}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                move.entry[r][c] = rows[r][c];
        ASSERT_EQ(solid->transformBy(move), Acad::eOk);
        EXPECT_FALSE(solid->satText().empty());
        ASSERT_EQ(solid->getGeomExtents(after), Acad::eOk);
        const double size = before.maxPoint().x - before.minPoint().x;
        EXPECT_NEAR(after.minPoint().x, 10 - 2 * before.maxPoint().y, 1e-9 * size);
        EXPECT_NEAR(after.maxPoint().y, 20 + 2 * before.maxPoint().x, 1e-9 * size);
        EXPECT_NEAR(after.minPoint().z, 30 + 2 * before.minPoint().z, 1e-9 * size);
        EXPECT_NEAR(volumeOf(*solid), 8 * volume, 1e-9 * 8 * volume);
        // Read again, the body's own transform is the move after the one it had.
        const kvf::SatReadResult was = kvf::readSatFile(kSamples + "/sat/" + file);
        const kvf::SatReadResult again = kvf::readSatText(solid->satText(), "moved.sat");
        ASSERT_TRUE(again.ok()) << again.error.describe();
        ASSERT_EQ(again.exactBodies.size(), 1u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                double expected = c == 3 ? rows[r][3] : 0;
                for (int k = 0; k < 3; ++k)
                    expected += rows[r][k] * was.exactBodies[0].transform[4 * k + c];
                EXPECT_NEAR(again.exactBodies[0].transform[4 * r + c], expected,
                            1e-12 * (1 + std::fabs(expected)));
            }
    }
}

AcDbObjectId firstOfKind(AcDbDatabase* db, AcRxClass* kind, int skip = 0) {
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    AcDbObjectId found;
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        AcDbObjectId id;
        it->getEntityId(id);
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        const bool match = entity->isA() == kind;
        entity->close();
        if (match && skip-- == 0) {
            found = id;
            break;
        }
    }
    delete it;
    space->close();
    return found;
}

void setFacetres(double value) {
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = value;
    ASSERT_EQ(acedSetVar(L"FACETRES", &rb), RTNORM);
}

TEST_F(SolidsTest, CurvedSolidOfADrawingIsFacetedAtFacetresAndKeepsItsText) {
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(kSamples + "/dxf/ezdxf_torus_r2007.dxf"), error))
        << kvwin32::ToUtf8(error);
    const AcDbObjectId id = firstOfKind(db(), AcDb3dSolid::desc());
    ASSERT_FALSE(id.isNull());
    AcDb3dSolid* torus = nullptr;
    ASSERT_EQ(acdbOpenObject(torus, id, AcDb::kForWrite), Acad::eOk);
    const std::string text = torus->satText();
    ASSERT_NE(torus->body(), nullptr);
    // Major radius 32, minor 10: the facets lie inside, closer as FACETRES rises.
    const double exact = 2 * M_PI * M_PI * 32 * 10 * 10;
    double previous = HUGE_VAL;
    size_t faces = 0;
    for (const double facetres : {0.01, 0.5, 2.0}) {
        SCOPED_TRACE(facetres);
        setFacetres(facetres);
        const double error = exact - volumeOf(*torus);
        EXPECT_GT(error, 0);
        EXPECT_LT(error, previous);
        previous = error;
        EXPECT_GT(kvtest::polyhedron(torus->body()).faceCount(), faces);
        faces = kvtest::polyhedron(torus->body()).faceCount();
        AcDbExtents box;
        ASSERT_EQ(torus->getGeomExtents(box), Acad::eOk);
        // Inside the exact box, by no more than the chord error of the coarsest division.
        EXPECT_LE(box.maxPoint().z, 10 + 1e-9);
        EXPECT_GE(box.minPoint().z, -10 - 1e-9);
        EXPECT_GT(box.maxPoint().z, 10 * std::cos(M_PI / 8));
    }
    EXPECT_LT(previous, 2e-3 * exact);
    setFacetres(0.5);
    const double torusVolume = volumeOf(*torus);
    // Its body in another solid keeps the text; Booleans combine the facets.
    for (const bool bodyIsTarget : {true, false}) {
        AcDb3dSolid copy;
        ASSERT_EQ(copy.setBody(torus->body()), Acad::eOk);
        EXPECT_EQ(copy.satText(), text);
        auto other = solidOf(kvbench::box(0, 0, 0, 1, 1, 1)); // far from the torus
        ASSERT_EQ(bodyIsTarget ? copy.booleanOper(AcDb::kBoolUnite, other.get())
                               : other->booleanOper(AcDb::kBoolSubtract, &copy),
                  Acad::eOk);
        EXPECT_NEAR(bodyIsTarget ? volumeOf(copy) : volumeOf(*other), bodyIsTarget ? torusVolume + 1 : 1,
                    1e-9 * torusVolume);
        // A combined curved solid follows FACETRES too.
        if (bodyIsTarget) {
            setFacetres(2);
            EXPECT_GT(volumeOf(copy), torusVolume + 1);
            setFacetres(0.5);
        }
    }
    torus->setColorIndex(2);
    torus->close();
    const std::string saved = kTmp + "/torus.dxf";
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(saved), error)) << kvwin32::ToUtf8(error);
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(saved), error));
    AcDb3dSolid* again = nullptr;
    ASSERT_EQ(acdbOpenObject(again, firstOfKind(db(), AcDb3dSolid::desc()), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(again->satText(), text);
    EXPECT_EQ(again->colorIndex(), 2);
    again->close();
}

TEST_F(SolidsTest, PlanarSolidOfADrawingIsParsedOnUseAndSavedAsSatOnceChanged) {
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(kSamples + "/dxf/ezdxf_3dsolids_r2010.dxf"), error))
        << kvwin32::ToUtf8(error);
    // The first planar solid of the drawing.
    AcDbObjectId id;
    double before = 0;
    for (int skip = 0;; ++skip) {
        id = firstOfKind(db(), AcDb3dSolid::desc(), skip);
        ASSERT_FALSE(id.isNull()) << "no planar solid";
        AcDb3dSolid* solid = nullptr;
        ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForRead), Acad::eOk);
        AcDbExtents extents;
        const bool planar = solid->getGeomExtents(extents) == Acad::eOk;
        if (planar) before = volumeOf(*solid);
        solid->close();
        if (planar) break;
    }
    ASSERT_GT(before, 0);
    AcDb3dSolid* solid = nullptr;
    ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_FALSE(solid->satText().empty());
    AcDbExtents box;
    ASSERT_EQ(solid->getGeomExtents(box), Acad::eOk);
    const AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    const AcGePoint3d mid((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    // Cut away everything above the middle in z.
    auto cutter = solidOf(kvbench::box(lo.x - 1, lo.y - 1, mid.z, hi.x + 1, hi.y + 1, hi.z + 1));
    ASSERT_EQ(solid->booleanOper(AcDb::kBoolSubtract, cutter.get()), Acad::eOk);
    EXPECT_TRUE(solid->satText().empty());
    const double after = volumeOf(*solid);
    EXPECT_GT(after, 0);
    EXPECT_LT(after, before);
    const AcDbHandle handle = solid->getDbHandle();
    solid->close();
    const std::string saved = kTmp + "/cut.dxf";
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(saved), error)) << kvwin32::ToUtf8(error);
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(saved), error)) << kvwin32::ToUtf8(error);
    AcDbObjectId againId;
    ASSERT_EQ(db()->getAcDbObjectId(againId, false, handle), Acad::eOk);
    AcDb3dSolid* again = nullptr;
    ASSERT_EQ(acdbOpenObject(again, againId, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(again->satText().empty());
    EXPECT_NEAR(volumeOf(*again), after, 1e-9 * after);
    again->close();
}

} // namespace
