#include "admesh.h"
#include "cgal_reference.h"
#include "mesh_gen.h"

#include <kvformats/stl.h>
#include <kvmodeller/modeller.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace {

using kvm::BooleanOperation;
using kvm::Status;
const std::string kTmp = std::string(KV_TEST_TMP) + "/";

// Merges vertices with equal coordinates, as a body read from a file would have them.
kvf::Polyhedron weld(const kvf::Polyhedron& body) {
    kvf::Polyhedron out;
    std::map<std::array<double, 3>, uint32_t> ids;
    std::vector<uint32_t> remap;
    for (size_t v = 0; v < body.vertexCount(); ++v) {
        const std::array<double, 3> p = {body.points[3 * v], body.points[3 * v + 1], body.points[3 * v + 2]};
        auto it = ids.find(p);
        if (it == ids.end()) it = ids.emplace(p, out.addPoint(p[0], p[1], p[2])).first;
        remap.push_back(it->second);
    }
    out.loopVertices = body.loopVertices;
    for (uint32_t& v : out.loopVertices)
        v = remap[v];
    out.loopStart = body.loopStart;
    out.faceLoopStart = body.faceLoopStart;
    return out;
}

// a op b on bodies that were never checked.
Status combine(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
               kvf::Polyhedron& result) {
    kvm::Body out;
    const Status status = kvm::booleanOperation(operation, kvm::Body(a), kvm::Body(b), out);
    result = out.faces();
    if (status == Status::Ok) {
        EXPECT_EQ(out.checked(), !out.empty());
    }
    return status;
}

TEST(ModellerBoolean, BoxesGiveExactVolumes) {
    const struct {
        const char* name;
        kvf::Polyhedron a, b;
        double unite, intersect, subtract; // a volume of 0 means the null solid
    } cases[] = {
        {"overlapping", kvbench::box(0, 0, 0, 2, 2, 2), kvbench::box(1, 1, 1, 3, 3, 3), 15, 1, 7},
        {"sharing a face", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(1, 0, 0, 2, 1, 1), 2, 0, 1},
        {"coplanar overlap", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(0.5, 0.25, 0, 1.5, 1.25, 1), 1.625,
         0.375, 0.625},
        {"disjoint", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(2, 0, 0, 3, 1, 1), 2, 0, 1},
        {"swallowed", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(-1, -1, -1, 2, 2, 2), 27, 1, 0},
        {"touching at a vertex", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(1, 1, 1, 2, 2, 2), 2, 0, 1},
        {"sharing an edge", kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(1, 1, 0, 2, 2, 1), 2, 0, 1},
        {"operand of two boxes on an edge", kvbench::box(0, 0, 0, 2, 2, 1),
         weld(kvbench::join(kvbench::box(1, 0, 0, 2, 1, 1), kvbench::box(0, 1, 0, 1, 2, 1))), 4, 2, 2},
        {"face with a hole", kvbench::frame(3, 1, 2, 1), kvbench::box(0.5, 0.5, 0.5, 2.5, 2.5, 1.5), 10.5,
         1.5, 6.5},
        {"null operand", kvbench::box(0, 0, 0, 1, 1, 1), kvf::Polyhedron(), 1, 0, 1},
    };
    for (const auto& c : cases) {
        const std::pair<BooleanOperation, double> expected[] = {{BooleanOperation::Unite, c.unite},
                                                                {BooleanOperation::Intersect, c.intersect},
                                                                {BooleanOperation::Subtract, c.subtract}};
        for (const auto& [operation, volume] : expected) {
            SCOPED_TRACE(std::string(c.name) + " operation " + std::to_string(int(operation)));
            kvf::Polyhedron result;
            ASSERT_EQ(combine(operation, c.a, c.b, result), Status::Ok);
            EXPECT_NEAR(kvm::volume(result), volume, 1e-12);
            EXPECT_EQ(result.empty(), volume == 0);
            if (!result.empty()) {
                EXPECT_EQ(kvm::checkSolid(result), Status::Ok);
            }
        }
    }
}

TEST(ModellerBoolean, TouchingResultsFeedTheNextBoolean) {
    // Cubes touching at a vertex, then along an edge: each result is the
    // operand of the next Boolean.
    kvf::Polyhedron pinched, cut, again, hinged, filled;
    ASSERT_EQ(combine(BooleanOperation::Unite, kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(1, 1, 1, 2, 2, 2),
                      pinched),
              Status::Ok);
    // Through the pinch point: removes an eighth of each cube.
    ASSERT_EQ(combine(BooleanOperation::Subtract, pinched, kvbench::box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5), cut),
              Status::Ok);
    EXPECT_NEAR(kvm::volume(cut), 1.75, 1e-12);
    ASSERT_EQ(combine(BooleanOperation::Unite, cut, kvbench::box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5), again),
              Status::Ok);
    EXPECT_NEAR(kvm::volume(again), 2.75, 1e-12);
    ASSERT_EQ(combine(BooleanOperation::Unite, kvbench::box(0, 0, 0, 1, 1, 1), kvbench::box(1, 1, 0, 2, 2, 1),
                      hinged),
              Status::Ok);
    EXPECT_EQ(kvm::checkSolid(hinged), Status::Ok);
    ASSERT_EQ(combine(BooleanOperation::Unite, hinged, kvbench::box(0, 1, 0, 1, 2, 1), filled), Status::Ok);
    EXPECT_NEAR(kvm::volume(filled), 3, 1e-12);
    ASSERT_EQ(combine(BooleanOperation::Subtract, hinged, kvbench::box(0.5, 0.5, 0.25, 1.5, 1.5, 0.75), cut),
              Status::Ok);
    EXPECT_NEAR(kvm::volume(cut), 1.75, 1e-12);
}

// Vertices of one operand on, or within rounding of, a face, an edge or a
// vertex of the other: the exact result rounded to doubles must stay valid,
// with the exact kernel's volume.
TEST(ModellerBoolean, NearDegenerateContactGivesValidResults) {
    const kvf::Polyhedron cube = kvbench::box(0, 0, 0, 3, 3, 3);
    struct Case {
        std::string name;
        kvf::Polyhedron a, b;
    };
    std::vector<Case> cases;
    const double spots[][3] = {{0, 0, 0},     {1.5, 1.5, 0}, {0, 1.5, 1.5}, {1.5, 0, 1.5}, {3, 1.5, 1.5},
                               {1.5, 3, 1.5}, {1.5, 1.5, 3}, {3, 3, 3},     {3, 0, 3},     {1.5, 1.5, -1}};
    for (const auto& c : spots)
        cases.push_back(
            {"sphere at " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]),
             kvbench::cadSphere(64, 32, c[0], c[1], c[2], 1.0), cube});
    cases.push_back({"tangent spheres", kvbench::cadSphere(32, 16, 0, 0, 0, 1.0),
                     kvbench::cadSphere(32, 16, 2, 0, 0, 1.0)});
    cases.push_back({"pole on a face", kvbench::cadSphere(32, 16, 1.5, 1.5, 4, 1.0), cube});
    cases.push_back({"torus halved through its axis", kvbench::torus(32, 16, 0, 0, 0, 2, 0.5),
                     kvbench::box(0, -3, -1, 3, 3, 1)});
    for (const double offset : {0.0, 1e-16, 1e-12})
        cases.push_back({"ridge " + std::to_string(offset),
                         kvbench::prism(0.5, 2.5, 0.5, 2.5, 1, 1.5, -offset),
                         kvbench::box(0, 0, -1, 3, 3, 0)});
    for (const Case& c : cases)
        for (const auto operation :
             {BooleanOperation::Unite, BooleanOperation::Intersect, BooleanOperation::Subtract}) {
            SCOPED_TRACE(c.name + " operation " + std::to_string(int(operation)));
            kvf::Polyhedron result;
            ASSERT_EQ(combine(operation, c.a, c.b, result), Status::Ok);
            const double exact = kvbench::ExactVolume(kvbench::DirectOperation(int(operation)), c.a, c.b);
            EXPECT_NEAR(kvm::volume(result), exact, 1e-12 * std::max(1.0, exact));
            if (!result.empty()) {
                EXPECT_EQ(kvm::checkSolid(result), Status::Ok);
            }
        }
}

TEST(ModellerBoolean, SpheresMatchCgalCalledDirectly) {
    const kvf::Polyhedron a = kvbench::uvSphere(27, 0, 0, 0, 1.0);
    const kvf::Polyhedron b = kvbench::uvSphere(29, 0.61, 0.37, 0.23, 0.9);
    ASSERT_EQ(a.faceCount(), 2916u);
    for (const auto operation :
         {BooleanOperation::Unite, BooleanOperation::Intersect, BooleanOperation::Subtract}) {
        kvf::Polyhedron result;
        ASSERT_EQ(combine(operation, a, b, result), Status::Ok);
        const double expected = kvbench::DirectVolume(kvbench::DirectOperation(int(operation)), a, b);
        EXPECT_NEAR(kvm::volume(result), expected, 1e-9 * expected) << int(operation);
        EXPECT_EQ(kvm::checkSolid(result), Status::Ok);
    }
}

TEST(ModellerCheck, BadOperandsAreRefusedWithTheirReason) {
    const kvf::Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    const kvf::Polyhedron open = kvbench::withoutLastFace(cube);
    const kvf::Polyhedron oneTriangle = kvbench::loneTriangle();
    kvf::Polyhedron insideOut = cube, flippedFace = cube;
    double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(kvm::transform(insideOut, mirror), Status::Ok);
    insideOut.points = cube.points;
    std::swap(flippedFace.loopVertices[1], flippedFace.loopVertices[3]);
    kvf::Polyhedron badIndex = cube, notFinite = cube, collapsed = cube, coincident = cube;
    badIndex.loopVertices[5] = 99;
    notFinite.points[4] = NAN;
    collapsed.loopVertices[1] = collapsed.loopVertices[0];
    for (int k = 0; k < 3; ++k)
        coincident.points[3 * coincident.loopVertices[1] + k] =
            coincident.points[3 * coincident.loopVertices[0] + k];
    // A tetrahedron whose edge AB is split at M in one face only, with the
    // flat triangle A B M closing the gap: closed and oriented, no area.
    kvf::Polyhedron flat;
    const uint32_t A = flat.addPoint(0, 0, 0), B = flat.addPoint(1, 0, 0), C = flat.addPoint(0, 1, 0),
                   D = flat.addPoint(0, 0, 1), M = flat.addPoint(0.5, 0, 0);
    for (const std::array<uint32_t, 3>& t : std::vector<std::array<uint32_t, 3>>{
             {A, C, B}, {A, B, M}, {A, M, D}, {M, B, D}, {A, D, C}, {B, C, D}})
        flat.addFace(t.data(), 3);
    // A tetrahedron inside the cube along one of its edges: four faces meet
    // at the edge, but do not enter and leave solids in turn.
    const kvf::Polyhedron fin = kvbench::join(cube, [] {
        kvf::Polyhedron t;
        const uint32_t p = t.addPoint(1, 1, 0), q = t.addPoint(1, 1, 1), r = t.addPoint(0.5, 0.6, 0.5),
                       u = t.addPoint(0.6, 0.5, 0.5);
        for (const std::array<uint32_t, 3>& f :
             std::vector<std::array<uint32_t, 3>>{{p, r, q}, {p, q, u}, {p, u, r}, {q, r, u}})
            t.addFace(f.data(), 3);
        return t;
    }());
    const struct {
        const char* name;
        kvf::Polyhedron body;
        Status status;
    } cases[] = {
        {"open", open, Status::NotClosed},
        {"one triangle", oneTriangle, Status::NotClosed},
        {"inside out", insideOut, Status::NoVolume},
        {"one face flipped", flippedFace, Status::InconsistentOrientation},
        {"crossing shells", kvbench::join(kvbench::box(0, 0, 0, 2, 2, 2), kvbench::box(1, 1, 1, 3, 3, 3)),
         Status::SelfIntersecting},
        {"faces at an edge not alternating", weld(fin), Status::NonManifoldEdge},
        {"index out of range", badIndex, Status::InvalidData},
        {"not finite", notFinite, Status::InvalidData},
        {"collapsed edge", collapsed, Status::ZeroLengthEdge},
        {"coincident vertices", coincident, Status::ZeroLengthEdge},
        {"flat triangle", flat, Status::ZeroAreaFace},
        {"null", kvf::Polyhedron(), Status::Empty},
    };
    // The crossing is right where the Boolean cuts.
    const kvf::Polyhedron tool = kvbench::box(0.5, 0.5, 0.5, 2.5, 2.5, 1.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kvm::checkSolid(c.body), c.status);
        kvm::Body body(c.body);
        EXPECT_EQ(kvm::check(body), c.status);
        EXPECT_FALSE(body.checked());
        if (c.status == Status::Empty) continue;
        kvf::Polyhedron result;
        EXPECT_EQ(combine(BooleanOperation::Unite, c.body, tool, result), c.status);
        EXPECT_EQ(combine(BooleanOperation::Subtract, tool, c.body, result), c.status);
    }
}

// Meshes made by other programs, welded on exact coordinates as their STL gives them.
TEST(ModellerCheck, SampleMeshesFromOtherPrograms) {
    const struct {
        const char* file;
        Status status;
        double volume;
    } samples[] = {
        {"trimesh_round_autodesk_asm.stl", Status::Ok, 277.9},
        {"trimesh_torus.stl", Status::Ok, 4.92},
        {"trimesh_box.stl", Status::SelfIntersecting, 0}, // ten parts that cross each other
        {"trimesh_20mm-xyz-cube_autodesk_atf.stl", Status::Ok, 7938.7},
        {"trimesh_featuretype.stl", Status::NotClosed, 0}, // closes only with a welding tolerance
        {"assimp_3DSMaxExport.stl", Status::NonManifoldEdge, 0},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        kvf::StlMesh mesh;
        std::string error;
        ASSERT_TRUE(kvf::readStl(std::string(KV_SAMPLES_DIR) + "/stl/" + sample.file, mesh, error)) << error;
        kvf::Polyhedron soup;
        for (size_t t = 0; t < mesh.triangleCount(); ++t) {
            uint32_t corners[3];
            for (int k = 0; k < 3; ++k) {
                const float* p = &mesh.corners[9 * t + 3 * size_t(k)];
                corners[k] = soup.addPoint(p[0], p[1], p[2]);
            }
            soup.addFace(corners, 3);
        }
        const kvf::Polyhedron body = weld(soup);
        EXPECT_EQ(kvm::checkSolid(body), sample.status);
        if (sample.status == Status::Ok) {
            EXPECT_NEAR(kvm::volume(body), sample.volume, 0.001 * sample.volume);
        }
    }
}

TEST(ModellerMeasure, TransformKeepsFacesOutwardAndMovesExtents) {
    kvf::Polyhedron body = kvbench::frame(3, 1, 2, 1);
    const double mirrorAndMove[16] = {-2, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1};
    ASSERT_EQ(kvm::transform(body, mirrorAndMove), Status::Ok);
    EXPECT_NEAR(kvm::volume(body), 16.0, 1e-12);
    EXPECT_EQ(kvm::checkSolid(body), Status::Ok);
    kvm::Extents box;
    ASSERT_EQ(kvm::extents(body, box), Status::Ok);
    const double min[3] = {4, 0, -5}, max[3] = {10, 3, -4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(box.min[k], min[k]);
        EXPECT_EQ(box.max[k], max[k]);
    }
    const double singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 1};
    const kvf::Polyhedron before = body;
    EXPECT_EQ(kvm::transform(body, singular), Status::InvalidTransform);
    EXPECT_EQ(kvm::transform(body, perspective), Status::InvalidTransform);
    EXPECT_EQ(body.points, before.points);
    EXPECT_EQ(kvm::extents(kvf::Polyhedron(), box), Status::Empty);
}

TEST(ModellerStl, WrittenFilesPassAdmesh) {
    const struct {
        const char* name;
        kvf::Polyhedron body;
        long facets;
    } cases[] = {
        {"sphere", kvbench::uvSphere(20, 1, 2, 3, 5), 1600},
        {"frame", kvbench::frame(3, 1, 2, 1), 32}, // 8 per holed face, 2 per wall
        {"tessellated box",
         kvbench::box(std::array<double, 3>{0, 0, 0}.data(), std::array<double, 3>{1, 2, 3}.data(), 4),
         12 * 16},
    };
    for (const auto& c : cases) {
        for (const bool ascii : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ascii ? " ascii" : " binary"));
            const std::string path = kTmp + c.name + (ascii ? "_ascii.stl" : "_binary.stl");
            std::string error;
            ASSERT_EQ(kvm::writeStl(kvm::Body(c.body), path, ascii, error), Status::Ok) << error;
            const kvtest::AdmeshReport report = kvtest::runAdmesh(path);
            ASSERT_TRUE(report.ran);
            EXPECT_EQ(report.figures.at("Number of facets"), c.facets);
            EXPECT_EQ(report.figures.at("Total disconnected facets"), 0);
            EXPECT_EQ(report.figures.at("Backwards edges"), 0);
            EXPECT_EQ(report.figures.at("Facets reversed"), 0);
            EXPECT_EQ(report.figures.at("Number of parts"), 1);
        }
    }
    std::string error;
    EXPECT_EQ(kvm::writeStl(kvm::Body(), kTmp + "null.stl", false, error), Status::Empty);
    EXPECT_EQ(kvm::writeStl(kvm::Body(kvbench::frame(3, 1, 2, 1)), kTmp + "no/such/folder.stl", false, error),
              Status::WriteFailed);
    EXPECT_NE(error.find("no/such/folder.stl: cannot open for writing"), std::string::npos) << error;
}

} // namespace

namespace {

// Large enough for the crossing test to split the faces into slabs.
TEST(ModellerCheck, CrossingSheetsOfLargeBodiesAreFound) {
    const size_t rings = kvbench::uvSphereRings(40000);
    const kvf::Polyhedron sphere = kvbench::uvSphere(rings, 0, 0, 0, 1.0);
    EXPECT_EQ(kvm::checkSolid(kvbench::join(sphere, kvbench::uvSphere(rings, 3, 0, 0, 1.0))), Status::Ok);
    for (const double shift : {1.0, 0.3, 1.5})
        EXPECT_EQ(kvm::checkSolid(kvbench::join(sphere, kvbench::uvSphere(rings, 0.1, 0.2, shift, 0.7))),
                  Status::SelfIntersecting)
            << shift;
}

TEST(ModellerCheck, TheRecordOfACheckTravelsWithTheBody) {
    const size_t rings = kvbench::uvSphereRings(20000);
    kvm::Body a(kvbench::uvSphere(rings, 0, 0, 0, 1.0)), b(kvbench::uvSphere(rings, 0.5, 0.2, 0.1, 0.8));
    EXPECT_FALSE(a.checked());
    ASSERT_EQ(kvm::check(a), Status::Ok);
    ASSERT_EQ(kvm::check(b), Status::Ok);
    const kvm::Body copy = a;
    EXPECT_TRUE(copy.checked());
    kvm::Body result;
    ASSERT_EQ(kvm::booleanOperation(BooleanOperation::Subtract, a, b, result), Status::Ok);
    EXPECT_TRUE(result.checked());
    EXPECT_EQ(kvm::checkSolid(result.faces()), Status::Ok);
    // Any edit drops the record, and a broken body is not let through.
    kvm::Body flipped = a;
    std::swap(flipped.edit().loopVertices[1], flipped.edit().loopVertices[2]);
    EXPECT_FALSE(flipped.checked());
    EXPECT_EQ(kvm::booleanOperation(BooleanOperation::Unite, flipped, b, result),
              Status::InconsistentOrientation);
    EXPECT_TRUE(result.empty());
}

} // namespace
