#include "../stl/admesh.h"
#include "cgal_direct.h"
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

// A 3 x 3 x 1 slab with a 1 x 1 square hole through it: top and bottom faces have a hole loop.
kvf::Polyhedron frame() {
    kvf::Polyhedron body;
    const double outer[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}},
                 inner[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    uint32_t o[2][4], in[2][4];
    for (int z = 0; z < 2; ++z)
        for (int k = 0; k < 4; ++k) {
            o[z][k] = body.addPoint(outer[k][0], outer[k][1], z);
            in[z][k] = body.addPoint(inner[k][0], inner[k][1], z);
        }
    const uint32_t top[4] = {o[1][0], o[1][1], o[1][2], o[1][3]},
                   topHole[4] = {in[1][0], in[1][3], in[1][2], in[1][1]};
    body.addFace(top, 4);
    body.addHole(topHole, 4);
    const uint32_t bottom[4] = {o[0][0], o[0][3], o[0][2], o[0][1]},
                   bottomHole[4] = {in[0][0], in[0][1], in[0][2], in[0][3]};
    body.addFace(bottom, 4);
    body.addHole(bottomHole, 4);
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        const uint32_t wall[4] = {o[0][k], o[0][n], o[1][n], o[1][k]};
        const uint32_t innerWall[4] = {in[0][n], in[0][k], in[1][k], in[1][n]};
        body.addFace(wall, 4);
        body.addFace(innerWall, 4);
    }
    return body;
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
        {"face with a hole", frame(), kvbench::box(0.5, 0.5, 0.5, 2.5, 2.5, 1.5), 10.5, 1.5, 6.5},
        {"null operand", kvbench::box(0, 0, 0, 1, 1, 1), kvf::Polyhedron(), 1, 0, 1},
    };
    for (const auto& c : cases) {
        const std::pair<BooleanOperation, double> expected[] = {{BooleanOperation::Unite, c.unite},
                                                                {BooleanOperation::Intersect, c.intersect},
                                                                {BooleanOperation::Subtract, c.subtract}};
        for (const auto& [operation, volume] : expected) {
            SCOPED_TRACE(std::string(c.name) + " operation " + std::to_string(int(operation)));
            kvf::Polyhedron result;
            ASSERT_EQ(kvm::booleanOperation(operation, c.a, c.b, result), Status::Ok);
            EXPECT_NEAR(kvm::volume(result), volume, 1e-12);
            EXPECT_EQ(result.empty(), volume == 0);
            if (!result.empty()) {
                EXPECT_EQ(kvm::checkSolid(result), Status::Ok);
            }
        }
    }
}

TEST(ModellerBoolean, PinchedResultFeedsTheNextBoolean) {
    kvf::Polyhedron pinched, cut;
    ASSERT_EQ(kvm::booleanOperation(BooleanOperation::Unite, kvbench::box(0, 0, 0, 1, 1, 1),
                                    kvbench::box(1, 1, 1, 2, 2, 2), pinched),
              Status::Ok);
    // Through the pinch point: removes an eighth of each cube.
    ASSERT_EQ(kvm::booleanOperation(BooleanOperation::Subtract, pinched,
                                    kvbench::box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5), cut),
              Status::Ok);
    EXPECT_NEAR(kvm::volume(cut), 1.75, 1e-12);
    kvf::Polyhedron again;
    ASSERT_EQ(kvm::booleanOperation(BooleanOperation::Unite, cut, kvbench::box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5),
                                    again),
              Status::Ok);
    EXPECT_NEAR(kvm::volume(again), 2.75, 1e-12);
}

// The same operation with CGAL called directly on the same triangles.
double directCgalVolume(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    const kvbench::DirectResult direct =
        kvbench::Direct(kvbench::DirectOperation(int(operation)), a, b, false);
    EXPECT_TRUE(direct.ok);
    return direct.volume;
}

TEST(ModellerBoolean, SpheresMatchCgalCalledDirectly) {
    const kvf::Polyhedron a = kvbench::uvSphere(27, 0, 0, 0, 1.0);
    const kvf::Polyhedron b = kvbench::uvSphere(29, 0.61, 0.37, 0.23, 0.9);
    ASSERT_EQ(a.faceCount(), 2916u);
    for (const auto operation :
         {BooleanOperation::Unite, BooleanOperation::Intersect, BooleanOperation::Subtract}) {
        kvf::Polyhedron result;
        ASSERT_EQ(kvm::booleanOperation(operation, a, b, result), Status::Ok);
        const double expected = directCgalVolume(operation, a, b);
        EXPECT_NEAR(kvm::volume(result), expected, 1e-9 * expected) << int(operation);
        EXPECT_EQ(kvm::checkSolid(result), Status::Ok);
    }
}

TEST(ModellerCheck, BadOperandsAreRefusedWithTheirReason) {
    const kvf::Polyhedron cube = kvbench::box(0, 0, 0, 1, 1, 1);
    kvf::Polyhedron open = cube;
    open.loopVertices.resize(open.loopVertices.size() - 4);
    open.loopStart.pop_back();
    open.faceLoopStart.pop_back();
    kvf::Polyhedron oneTriangle;
    for (int k = 0; k < 3; ++k)
        oneTriangle.addPoint(k == 0, k == 1, 0);
    const uint32_t tri[3] = {0, 1, 2};
    oneTriangle.addFace(tri, 3);
    kvf::Polyhedron insideOut = cube, flippedFace = cube;
    double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(kvm::transform(insideOut, mirror), Status::Ok);
    insideOut.points = cube.points;
    std::swap(flippedFace.loopVertices[1], flippedFace.loopVertices[3]);
    kvf::Polyhedron badIndex = cube, notFinite = cube, collapsed = cube;
    badIndex.loopVertices[5] = 99;
    notFinite.points[4] = NAN;
    collapsed.loopVertices[1] = collapsed.loopVertices[0];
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
        {"edge shared by four faces", weld(kvbench::join(cube, kvbench::box(1, 1, 0, 2, 2, 1))),
         Status::NonManifoldEdge},
        {"index out of range", badIndex, Status::InvalidData},
        {"not finite", notFinite, Status::InvalidData},
        {"collapsed face", collapsed, Status::DegenerateFace},
        {"null", kvf::Polyhedron(), Status::Empty},
    };
    // The crossing is right where the Boolean cuts.
    const kvf::Polyhedron tool = kvbench::box(0.5, 0.5, 0.5, 2.5, 2.5, 1.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kvm::checkSolid(c.body), c.status);
        kvf::Polyhedron copy = c.body;
        EXPECT_EQ(kvm::prepareSolid(copy), c.status);
        if (c.status == Status::Empty) continue;
        kvf::Polyhedron result;
        EXPECT_EQ(kvm::booleanOperation(BooleanOperation::Unite, c.body, tool, result), c.status);
        EXPECT_EQ(kvm::booleanOperation(BooleanOperation::Subtract, tool, c.body, result), c.status);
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
    kvf::Polyhedron body = frame();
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
        {"frame", frame(), 32}, // 8 per holed face, 2 per wall
        {"tessellated box",
         kvbench::box(std::array<double, 3>{0, 0, 0}.data(), std::array<double, 3>{1, 2, 3}.data(), 4),
         12 * 16},
    };
    for (const auto& c : cases) {
        for (const bool ascii : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ascii ? " ascii" : " binary"));
            const std::string path = kTmp + c.name + (ascii ? "_ascii.stl" : "_binary.stl");
            std::string error;
            ASSERT_EQ(kvm::writeStl(c.body, path, ascii, error), Status::Ok) << error;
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
    EXPECT_EQ(kvm::writeStl(kvf::Polyhedron(), kTmp + "null.stl", false, error), Status::Empty);
    EXPECT_EQ(kvm::writeStl(frame(), kTmp + "no/such/folder.stl", false, error), Status::WriteFailed);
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

TEST(ModellerCheck, SolidCheckCoversOnlyTheUnchangedBody) {
    const size_t rings = kvbench::uvSphereRings(20000);
    kvf::Polyhedron a = kvbench::uvSphere(rings, 0, 0, 0, 1.0),
                    b = kvbench::uvSphere(rings, 0.5, 0.2, 0.1, 0.8);
    kvm::SolidCheck checkA, checkB;
    EXPECT_FALSE(checkA.covers(a));
    ASSERT_EQ(kvm::prepareSolid(a, checkA), Status::Ok);
    ASSERT_EQ(kvm::prepareSolid(b, checkB), Status::Ok);
    EXPECT_TRUE(checkA.covers(a));
    EXPECT_FALSE(checkA.covers(b));
    kvf::Polyhedron checked, unchecked;
    ASSERT_EQ(kvm::booleanOperation(BooleanOperation::Subtract, a, b, checked, checkA, checkB), Status::Ok);
    ASSERT_EQ(kvm::booleanOperation(BooleanOperation::Subtract, a, b, unchecked), Status::Ok);
    // The corefinement may list the faces in another order without its near-cut test.
    EXPECT_EQ(checked.faceCount(), unchecked.faceCount());
    EXPECT_EQ(checked.vertexCount(), unchecked.vertexCount());
    EXPECT_NEAR(kvm::volume(checked), kvm::volume(unchecked), 1e-12);
    // Any edit voids the record: a moved point, a reversed loop.
    kvf::Polyhedron moved = a, flipped = a;
    moved.points[7] += 1e-12;
    std::swap(flipped.loopVertices[1], flipped.loopVertices[2]);
    EXPECT_FALSE(checkA.covers(moved));
    EXPECT_FALSE(checkA.covers(flipped));
    // A stale record does not let a broken operand through.
    kvf::Polyhedron result;
    EXPECT_EQ(kvm::booleanOperation(BooleanOperation::Unite, flipped, b, result, checkA, checkB),
              Status::InconsistentOrientation);
}

} // namespace
