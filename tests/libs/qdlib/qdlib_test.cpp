// The data-exchange library: what it writes is read back by other programs'
// readers (ezdxf, admesh, assimp, rhino3dm); what it reads comes from
// sample files made by other programs.
#include "QDLib.h"

#include <gtest/gtest.h>
#include <kvconsole.h>
#include <kvformats/sat.h>
#include <kvmodeller/modeller.h>

#include "admesh.h"
#include "canned_console.h"
#include "mesh_gen.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test.
std::string TestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = fs::path(KV_TEST_TMP) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string Sample(const char* name) {
    return std::string(KV_SAMPLES_DIR) + "/stl/" + name;
}

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

double Figure(const std::string& text, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(label + R"(\s*:\s*([-+0-9.eE]+))")))
        return std::numeric_limits<double>::quiet_NaN();
    return std::stod(m[1]);
}

std::string Narrow(const CString& text) {
    std::string out;
    for (wchar_t c : text.str())
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// ---- meshes ---------------------------------------------------------------

// Corners of a box, faces turned outwards (counter-clockwise seen from outside).
const int kBoxQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

ON_Mesh Box(double x0, double sx, double sy, double sz) {
    ON_Mesh mesh;
    for (int k = 0; k < 8; ++k) {
        const double x = x0 + ((k == 1 || k == 2 || k == 5 || k == 6) ? sx : 0.0);
        const double y = (k == 2 || k == 3 || k == 6 || k == 7) ? sy : 0.0;
        const double z = k >= 4 ? sz : 0.0;
        mesh.SetVertex(k, ON_3dPoint(x, y, z));
    }
    for (int f = 0; f < 6; ++f)
        mesh.SetQuad(f, kBoxQuads[f][0], kBoxQuads[f][1], kBoxQuads[f][2], kBoxQuads[f][3]);
    return mesh;
}

ON_Mesh Box() {
    return Box(0.0, 1.0, 2.0, 3.0);
}

// The box's faces as triangles, each with corners of its own (a soup).
ON_Mesh TriangleSoupBox() {
    const ON_Mesh box = Box();
    ON_Mesh soup;
    for (int f = 0; f < 6; ++f) {
        const int* q = kBoxQuads[f];
        const int order[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : order) {
            const int base = soup.VertexCount();
            for (int k = 0; k < 3; ++k)
                soup.SetVertex(base + k, box.m_V[t[k]]);
            soup.SetTriangle(soup.FaceCount(), base, base + 1, base + 2);
        }
    }
    return soup;
}

ON_Mesh InwardBox() {
    ON_Mesh mesh = Box();
    for (int f = 0; f < mesh.FaceCount(); ++f)
        std::swap(mesh.m_F[f].vi[1], mesh.m_F[f].vi[3]);
    return mesh;
}

// A box whose corner 6 is pulled out: the three quads on it are not planar.
ON_Mesh TwistedBox() {
    ON_Mesh mesh = Box();
    mesh.m_V[6] = ON_3fPoint(1.2f, 2.3f, 3.4f);
    return mesh;
}

// A box with what a real mesh carries: a second vertex at a corner's place,
// a collapsed face, a zero-area sliver and unused vertices (one of them NaN).
ON_Mesh LitteredBox() {
    ON_Mesh mesh = Box();
    mesh.SetVertex(8, ON_3fPoint(mesh.m_V[6]));
    mesh.m_F[1].vi[2] = 8;                        // the top face uses the copy
    mesh.SetVertex(9, ON_3dPoint(0.5, 0.0, 0.0)); // on the edge 0-1
    mesh.SetVertex(10, ON_3dPoint(5.0, 5.0, 5.0));
    mesh.SetVertex(11, ON_3fPoint(std::nanf(""), 0.0f, 0.0f));
    mesh.SetTriangle(6, 0, 1, 0);
    mesh.SetTriangle(7, 0, 9, 1);
    return mesh;
}

ON_Mesh Square() {
    ON_Mesh mesh;
    mesh.SetVertex(0, ON_3dPoint(0, 0, 0));
    mesh.SetVertex(1, ON_3dPoint(1, 0, 0));
    mesh.SetVertex(2, ON_3dPoint(1, 1, 0));
    mesh.SetVertex(3, ON_3dPoint(0, 1, 0));
    mesh.SetQuad(0, 0, 1, 2, 3);
    return mesh;
}

// Largest distance of a face corner from the plane of its face.
double PlanarityError(const kvf::Polyhedron& body) {
    double worst = 0.0;
    for (size_t l = 0; l < body.loopCount(); ++l) {
        const uint32_t* loop = &body.loopVertices[body.loopStart[l]];
        const size_t n = body.loopStart[l + 1] - body.loopStart[l];
        double normal[3] = {0, 0, 0};
        for (size_t k = 0; k < n; ++k) {
            const double* p = &body.points[3 * loop[k]];
            const double* q = &body.points[3 * loop[(k + 1) % n]];
            normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
            normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
            normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        const double length =
            std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        const double* o = &body.points[3 * loop[0]];
        for (size_t k = 1; k < n; ++k) {
            const double* p = &body.points[3 * loop[k]];
            const double d =
                ((p[0] - o[0]) * normal[0] + (p[1] - o[1]) * normal[1] + (p[2] - o[2]) * normal[2]) / length;
            worst = std::max(worst, std::fabs(d));
        }
    }
    return worst;
}

struct EzdxfBody {
    size_t faces = 0;
    bool closed = false;
    double volume = 0.0;
};

// ezdxf's ACIS module: loads the file and meshes each body.
std::vector<EzdxfBody> ReadWithEzdxf(const std::string& path, std::string& output) {
    const ToolRun run = RunTool(std::string("/usr/bin/python3 ") + KV_READ_SAT + " '" + path + "'");
    output = run.output;
    std::vector<EzdxfBody> bodies;
    if (run.status != 0) return bodies;
    std::istringstream lines(run.output);
    EzdxfBody body;
    int closed = 0;
    while (lines >> body.faces >> closed >> body.volume) {
        body.closed = closed == 1;
        bodies.push_back(body);
    }
    return bodies;
}

struct MeshEdges {
    int boundary = 0;
    int nonManifold = 0;
};

MeshEdges CountEdges(const ON_Mesh& mesh) {
    MeshEdges edges;
    const ON_MeshTopology& top = mesh.Topology();
    for (int e = 0; e < top.TopEdgeCount(); ++e) {
        const int faces = top.m_tope[e].m_topf_count;
        edges.boundary += faces == 1;
        edges.nonManifold += faces > 2;
    }
    return edges;
}

// ---- mesh to SAT ------------------------------------------------------------

struct SatCase {
    const char* name;
    std::function<ON_Mesh()> make;
    int bodyType;
    size_t faces;
    size_t vertices;
    double volume; // NaN: not known in advance (checked against ezdxf only)
};
void PrintTo(const SatCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshToSat : public ::testing::TestWithParam<SatCase> {};

TEST_P(MeshToSat, WritesOneFacetedBodyThatEzdxfReads) {
    const SatCase& c = GetParam();
    const std::string path = TestDir() + "/mesh.sat";
    ASSERT_EQ(QDACISMesh::MeshToSAT(c.make(), CString(path.c_str()), c.bodyType), 1)
        << Narrow(QDACISMesh::GetError());

    const kvf::SatReadResult read = kvf::readSatFile(path);
    ASSERT_TRUE(read.ok()) << read.error.describe();
    ASSERT_EQ(read.bodies.size(), 1u);
    const kvf::Polyhedron& body = read.bodies[0];
    EXPECT_EQ(body.faceCount(), c.faces);
    EXPECT_EQ(body.vertexCount(), c.vertices); // shared: welded corners, unused ones left out
    EXPECT_LT(PlanarityError(body), 1e-9);
    const double volume = kvbench::volume(body);
    if (!std::isnan(c.volume)) {
        EXPECT_NEAR(volume, c.volume, 1e-9);
    }
    // The host's modeller takes it as an operand: closed, outward, not crossing itself.
    if (c.bodyType == 1) {
        EXPECT_EQ(kvm::checkSolid(body), kvm::Status::Ok) << kvm::statusText(kvm::checkSolid(body));
    }

    std::string output;
    const std::vector<EzdxfBody> peer = ReadWithEzdxf(path, output);
    ASSERT_EQ(peer.size(), 1u) << output;
    EXPECT_EQ(peer[0].faces, c.faces);
    if (c.bodyType == 1) {
        EXPECT_TRUE(peer[0].closed) << output;
        EXPECT_GT(peer[0].volume, 0.0);
        EXPECT_NEAR(peer[0].volume, volume, 1e-6);
    } else {
        EXPECT_FALSE(peer[0].closed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, MeshToSat,
    ::testing::Values(SatCase{"QuadBox", [] { return Box(); }, 1, 6, 8, 6.0},
                      SatCase{"TriangleSoup", TriangleSoupBox, 1, 12, 8, 6.0},
                      SatCase{"InwardFacingBoxIsTurnedOut", InwardBox, 1, 6, 8, 6.0},
                      SatCase{"NonPlanarQuadsBecomeTriangles", TwistedBox, 1, 3 + 2 * 3, 8,
                              std::numeric_limits<double>::quiet_NaN()},
                      SatCase{"DuplicatesDegenerateAndUnusedLeftOut", LitteredBox, 1, 6, 8, 6.0},
                      SatCase{"SheetBody", Square, 0, 1, 4, 0.0}),
    [](const ::testing::TestParamInfo<SatCase>& info) { return std::string(info.param.name); });

TEST(MeshToSatList, OneBodyOrOneBodyPerMesh) {
    ON_ClassArray<ON_Mesh> meshes;
    meshes.Append(Box());
    meshes.Append(Box(5.0, 2.0, 2.0, 2.0));
    const std::string dir = TestDir();
    for (int bodies : {1, 0}) {
        SCOPED_TRACE(bodies);
        const std::string path = dir + "/list" + std::to_string(bodies) + ".sat";
        ASSERT_EQ(QDACISMesh::MeshToSAT(meshes, CString(path.c_str()), 1, bodies), 1)
            << Narrow(QDACISMesh::GetError());
        const kvf::SatReadResult read = kvf::readSatFile(path);
        ASSERT_TRUE(read.ok()) << read.error.describe();
        std::string output;
        const std::vector<EzdxfBody> peer = ReadWithEzdxf(path, output);
        if (bodies == 1) {
            ASSERT_EQ(read.bodies.size(), 1u);
            EXPECT_EQ(read.bodies[0].faceCount(), 12u);
            EXPECT_NEAR(kvbench::volume(read.bodies[0]), 14.0, 1e-9);
            ASSERT_EQ(peer.size(), 1u) << output;
            EXPECT_NEAR(peer[0].volume, 14.0, 1e-6);
        } else {
            ASSERT_EQ(read.bodies.size(), 2u);
            EXPECT_NEAR(kvbench::volume(read.bodies[1]), 8.0, 1e-9);
            ASSERT_EQ(peer.size(), 2u) << output;
            EXPECT_TRUE(peer[0].closed && peer[1].closed);
            EXPECT_NEAR(peer[0].volume + peer[1].volume, 14.0, 1e-6);
        }
    }
}

// ---- refusals of the writers --------------------------------------------------

ON_Mesh BadIndexMesh() {
    ON_Mesh mesh = Box();
    mesh.m_F[2].vi[1] = 42;
    return mesh;
}

ON_Mesh NaNMesh() {
    ON_Mesh mesh = Box();
    mesh.m_V[3].y = std::numeric_limits<float>::quiet_NaN();
    return mesh;
}

ON_Mesh CollapsedMesh() {
    ON_Mesh mesh;
    mesh.SetVertex(0, ON_3dPoint(1, 1, 1));
    mesh.SetVertex(1, ON_3dPoint(1, 1, 1));
    mesh.SetVertex(2, ON_3dPoint(2, 2, 2));
    mesh.SetTriangle(0, 0, 1, 2);
    return mesh;
}

enum class Writer { Sat, Stl, Obj, Dm3 };

struct Refusal {
    const char* name;
    Writer writer;
    std::function<ON_Mesh()> make;
    int option;
    const char* file; // relative to the test folder
    const char* expected;
};
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

int Write(Writer writer, const ON_Mesh& mesh, const std::string& path, int option) {
    const CString p(path.c_str());
    switch (writer) {
    case Writer::Sat:
        return QDACISMesh::MeshToSAT(mesh, p, option);
    case Writer::Stl:
        return QDSTL::MeshToSTL(mesh, p, option);
    case Writer::Obj:
        return QDOBJ::MeshToOBJ(mesh, p, option);
    case Writer::Dm3:
        return QD3DM::GeometryTo3DM(&mesh, p, option);
    }
    return 0;
}

CString ErrorOf(Writer writer) {
    switch (writer) {
    case Writer::Sat:
        return QDACISMesh::GetError();
    case Writer::Stl:
        return QDSTL::GetError();
    case Writer::Obj:
        return QDOBJ::GetError();
    case Writer::Dm3:
        return QD3DM::GetError();
    }
    return CString();
}

class WriterRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(WriterRefuses, WithItsTextAndNoFile) {
    const Refusal& c = GetParam();
    const std::string path = TestDir() + "/" + c.file;
    const CString others[] = {QDACISMesh::GetError(), QDSTL::GetError(), QDOBJ::GetError(),
                              QD3DM::GetError()};
    EXPECT_EQ(Write(c.writer, c.make(), path, c.option), 0);
    const std::string error = Narrow(ErrorOf(c.writer));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
    // The other classes keep their own texts.
    const Writer all[] = {Writer::Sat, Writer::Stl, Writer::Obj, Writer::Dm3};
    for (int k = 0; k < 4; ++k)
        if (all[k] != c.writer) {
            EXPECT_TRUE(ErrorOf(all[k]) == others[k]);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, WriterRefuses,
    ::testing::Values(
        Refusal{"SatEmptyMesh", Writer::Sat, [] { return ON_Mesh(); }, 1, "m.sat", "no faces"},
        Refusal{"SatBadIndex", Writer::Sat, BadIndexMesh, 1, "m.sat",
                "Face 2 of the mesh refers to vertex 42"},
        Refusal{"SatNaN", Writer::Sat, NaNMesh, 1, "m.sat",
                "Vertex 3 of the mesh has a coordinate that is not"},
        Refusal{"SatNoArea", Writer::Sat, CollapsedMesh, 1, "m.sat", "no face with an area"},
        Refusal{"SatBodyType", Writer::Sat, [] { return Box(); }, 2, "m.sat", "Unsupported value 2"},
        Refusal{"SatMissingFolder", Writer::Sat, [] { return Box(); }, 1, "no/such/m.sat", "no/such/m.sat"},
        Refusal{"StlOption", Writer::Stl, [] { return Box(); }, 7, "m.stl",
                "Unsupported STL export option 7"},
        Refusal{"StlNaN", Writer::Stl, NaNMesh, 1, "m.stl", "not a finite number"},
        Refusal{"StlMissingFolder", Writer::Stl, [] { return Box(); }, 1, "no/such/m.stl", "no/such/m.stl"},
        Refusal{"ObjBadIndex", Writer::Obj, BadIndexMesh, 0, "m.obj", "refers to vertex 42"},
        Refusal{"ObjNaNUnusedVertex", Writer::Obj, LitteredBox, 0, "m.obj", "Vertex 11 of the mesh"},
        Refusal{"Dm3NaNUnusedVertex", Writer::Dm3, LitteredBox, 3, "m.3dm", "Vertex 11 of the mesh"},
        Refusal{"ObjOption", Writer::Obj, [] { return Box(); }, 1, "m.obj",
                "Unsupported OBJ export option 1"},
        Refusal{"ObjMissingFolder", Writer::Obj, [] { return Box(); }, 0, "no/such/m.obj", "no/such/m.obj"},
        Refusal{"Dm3Version", Writer::Dm3, [] { return Box(); }, 7, "m.3dm", "version 7"},
        Refusal{"Dm3EmptyMesh", Writer::Dm3, [] { return ON_Mesh(); }, 3, "m.3dm", "no faces"},
        Refusal{"Dm3MissingFolder", Writer::Dm3, [] { return Box(); }, 3, "no/such/m.3dm", "no/such/m.3dm"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

class NotAMesh : public ON_Geometry {
  public:
    bool IsValid(ON_TextLog*) const override { return true; }
    ON::object_type ObjectType() const override { return ON::curve_object; }
    ON_UUID ClassId() const override { return ON_UUID{}; }
    int Dimension() const override { return 3; }
    bool Transform(const ON_Xform&) override { return true; }
    ON_BoundingBox BoundingBox() const override { return ON_BoundingBox(); }
};

TEST(GeometryTo3dm, RefusesWhatIsNotAMesh) {
    const std::string path = TestDir() + "/curve.3dm";
    const NotAMesh curve;
    EXPECT_EQ(QD3DM::GeometryTo3DM(&curve, CString(path.c_str()), 3), 0);
    EXPECT_EQ(Narrow(QD3DM::GetError()), "Only meshes can be written to a 3DM file; the geometry is a curve");
    EXPECT_EQ(QD3DM::GeometryTo3DM(nullptr, CString(path.c_str()), 3), 0);
    EXPECT_FALSE(fs::exists(path));
}

// ---- STL in -------------------------------------------------------------------

struct StlSample {
    const char* file;
    int triangles;
    int vertices; // 0: not known
    int boundaryEdges;
    int nonManifoldEdges;
};
void PrintTo(const StlSample& c, std::ostream* os) {
    *os << c.file;
}

class StlToMesh : public ::testing::TestWithParam<StlSample> {};

TEST_P(StlToMesh, WeldsTheSampleIntoSharedVertices) {
    const StlSample& s = GetParam();
    ON_Mesh mesh = Box(); // replaced
    ASSERT_EQ(QDSTL::STLToMesh(CString(Sample(s.file).c_str()), mesh), 1) << Narrow(QDSTL::GetError());
    EXPECT_EQ(mesh.FaceCount(), s.triangles);
    EXPECT_EQ(mesh.QuadCount(), 0);
    if (s.vertices) {
        EXPECT_EQ(mesh.VertexCount(), s.vertices);
    }
    EXPECT_TRUE(mesh.IsValid());
    const MeshEdges edges = CountEdges(mesh);
    EXPECT_EQ(edges.boundary, s.boundaryEdges);
    EXPECT_EQ(edges.nonManifold, s.nonManifoldEdges);
}

INSTANTIATE_TEST_SUITE_P(Samples, StlToMesh,
                         ::testing::Values(StlSample{"trimesh_round_autodesk_asm.stl", 1120, 560, 0, 0},
                                           StlSample{"trimesh_torus.stl", 8700, 4350, 0, 0},
                                           StlSample{"trimesh_box.stl", 8954, 4455, 0, 0},
                                           StlSample{"trimesh_20mm-xyz-cube_autodesk_atf.stl", 260, 0, 0, 0},
                                           // Closes only with a tolerance: exact welding leaves it open.
                                           StlSample{"trimesh_featuretype.stl", 3476, 0, 576, 0},
                                           StlSample{"assimp_3DSMaxExport.stl", 2000, 1042, 0, 16}),
                         [](const ::testing::TestParamInfo<StlSample>& info) {
                             std::string name = info.param.file;
                             return std::regex_replace(name.substr(0, name.size() - 4),
                                                       std::regex("[^A-Za-z0-9]"), "_");
                         });

std::string BinaryStl(uint32_t declared, const std::vector<float>& corners) {
    std::string bytes(80, ' ');
    bytes.append(reinterpret_cast<const char*>(&declared), 4);
    const uint16_t attribute = 0;
    for (size_t t = 0; t < corners.size() / 9; ++t) {
        const float normal[3] = {0, 0, 1};
        bytes.append(reinterpret_cast<const char*>(normal), 12);
        bytes.append(reinterpret_cast<const char*>(&corners[9 * t]), 36);
        bytes.append(reinterpret_cast<const char*>(&attribute), 2);
    }
    return bytes;
}

const std::vector<float> kOneTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

struct BadStl {
    const char* name;
    std::string content; // empty: no file at all
    const char* expected;
};
void PrintTo(const BadStl& c, std::ostream* os) {
    *os << c.name;
}

class StlToMeshRefuses : public ::testing::TestWithParam<BadStl> {};

TEST_P(StlToMeshRefuses, LeavesTheMeshAsItWas) {
    const BadStl& c = GetParam();
    const std::string path = TestDir() + "/bad.stl";
    if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
    ON_Mesh mesh = Box();
    EXPECT_EQ(QDSTL::STLToMesh(CString(path.c_str()), mesh), 0);
    EXPECT_EQ(mesh.VertexCount(), 8);
    EXPECT_EQ(mesh.FaceCount(), 6);
    const std::string error = Narrow(QDSTL::GetError());
    EXPECT_NE(error.find("bad.stl"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
}

std::vector<float> WithCoordinate(float value) {
    std::vector<float> corners = kOneTriangle;
    corners[4] = value;
    return corners;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StlToMeshRefuses,
    ::testing::Values(
        BadStl{"Missing", "", "cannot open"},
        BadStl{"CountAboveSize", BinaryStl(2, kOneTriangle), "announces 2 triangles"},
        BadStl{"BinaryNaN", BinaryStl(1, WithCoordinate(std::numeric_limits<float>::quiet_NaN())), "NaN"},
        BadStl{"BinaryInfinity", BinaryStl(1, WithCoordinate(std::numeric_limits<float>::infinity())),
               "infinity"},
        BadStl{
            "AsciiInfinity",
            "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 inf 0\nvertex 0 1 0\nendloop\n"
            "endfacet\nendsolid t\n",
            "finite"},
        BadStl{"AsciiTruncated", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n",
               "line 6: expected \"vertex\", found the end of the file"}),
    [](const ::testing::TestParamInfo<BadStl>& info) { return std::string(info.param.name); });

TEST(StlToMeshPaths, BackslashesAreSeparators) {
    const std::string dir = TestDir();
    std::ofstream(dir + "/one.stl", std::ios::binary) << BinaryStl(1, kOneTriangle);
    std::string windowsPath = dir + "/one.stl";
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    ON_Mesh mesh;
    ASSERT_EQ(QDSTL::STLToMesh(CString(windowsPath.c_str()), mesh), 1) << Narrow(QDSTL::GetError());
    EXPECT_EQ(mesh.FaceCount(), 1);
}

// ---- STL, OBJ and 3DM out, read by their peers ------------------------------

struct Exported {
    const char* name;
    std::function<ON_Mesh()> make;
    int triangles; // after quads are split
    double volume; // NaN: open or not known
};
void PrintTo(const Exported& c, std::ostream* os) {
    *os << c.name;
}

ON_Mesh TorusSample() {
    ON_Mesh mesh;
    EXPECT_EQ(QDSTL::STLToMesh(CString(Sample("trimesh_torus.stl").c_str()), mesh), 1);
    return mesh;
}

const Exported kExported[] = {
    {"QuadBox", [] { return Box(); }, 12, 6.0},
    {"Torus", TorusSample, 8700, 4.92},
};

class ExportedMesh : public ::testing::TestWithParam<Exported> {};

TEST_P(ExportedMesh, StlReadByAdmeshAndBack) {
    const Exported& c = GetParam();
    const ON_Mesh mesh = c.make();
    const std::string dir = TestDir();
    for (int option : {QDSTL::kBinary, QDSTL::kAscii}) {
        SCOPED_TRACE(option);
        const std::string path = dir + "/mesh" + std::to_string(option) + ".stl";
        ASSERT_EQ(QDSTL::MeshToSTL(mesh, CString(path.c_str()), option), 1) << Narrow(QDSTL::GetError());
        const kvtest::AdmeshReport admesh = kvtest::runAdmesh(path);
        ASSERT_TRUE(admesh.ran) << admesh.output;
        EXPECT_EQ(admesh.fileType, option == QDSTL::kBinary ? "Binary STL file" : "ASCII STL file");
        EXPECT_EQ(admesh.figures.at("Number of facets"), c.triangles) << admesh.output;
        EXPECT_EQ(admesh.figures.at("Total disconnected facets"), 0) << admesh.output;
        EXPECT_EQ(admesh.figures.at("Backwards edges"), 0) << admesh.output;
        EXPECT_NEAR(admesh.figures.at("Volume"), c.volume, 0.01 * c.volume) << admesh.output;

        ON_Mesh back;
        ASSERT_EQ(QDSTL::STLToMesh(CString(path.c_str()), back), 1) << Narrow(QDSTL::GetError());
        EXPECT_EQ(back.FaceCount(), c.triangles);
        EXPECT_EQ(back.VertexCount(), mesh.VertexCount());
        EXPECT_EQ(CountEdges(back).boundary, 0);
    }
}

TEST_P(ExportedMesh, ObjReadByAssimp) {
    const Exported& c = GetParam();
    const ON_Mesh mesh = c.make();
    const std::string path = TestDir() + "/mesh.obj";
    ASSERT_EQ(QDOBJ::MeshToOBJ(mesh, CString(path.c_str()), 0), 1) << Narrow(QDOBJ::GetError());
    const ToolRun run = RunTool("assimp info '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Figure(run.output, "Meshes"), 1) << run.output;
    // assimp's reading triangulates the quads and joins identical vertices.
    EXPECT_EQ(Figure(run.output, "Faces"), c.triangles) << run.output;
    EXPECT_EQ(Figure(run.output, "Vertices"), mesh.VertexCount()) << run.output;
    const ON_BoundingBox box = mesh.BoundingBox();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m,
                                  std::regex(R"(Minimum point\s*\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\)\s*)"
                                             R"(Maximum point\s*\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\))")))
        << run.output;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(std::stod(m[1 + k]), box.m_min[k], 1e-5);
        EXPECT_NEAR(std::stod(m[4 + k]), box.m_max[k], 1e-5);
    }
}

// Writes the mesh as a 3DM archive of the version given and prints what
// rhino3dm reads of it (read_3dm.js); a failed write gives the library's text.
ToolRun WrittenAndRead3dm(const ON_Mesh& mesh, const std::string& path, int version) {
    if (!QD3DM::GeometryTo3DM(&mesh, CString(path.c_str()), version)) return {-1, Narrow(QD3DM::GetError())};
    return RunTool(std::string("NODE_PATH='") + KV_NODE_PATH + "' '" + KV_NODE + "' '" + KV_READ_3DM + "' '" +
                   path + "'");
}

TEST_P(ExportedMesh, ThreeDmReadByRhino3dm) {
    const Exported& c = GetParam();
    const ON_Mesh mesh = c.make();
    const std::string dir = TestDir();
    for (int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        const ToolRun run =
            WrittenAndRead3dm(mesh, dir + "/mesh" + std::to_string(version) + ".3dm", version);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("\"objects\":1,"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\"type\":\"Mesh\""), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\"vertices\":" + std::to_string(mesh.VertexCount()) + ","),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("\"faces\":" + std::to_string(mesh.FaceCount()) + ","), std::string::npos)
            << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, ExportedMesh, ::testing::ValuesIn(kExported),
                         [](const ::testing::TestParamInfo<Exported>& info) {
                             return std::string(info.param.name);
                         });

// ---- double precision -------------------------------------------------------

// The box of Box(0, sx, sy, sz) moved to (c, c, c); its doubles hold c exactly.
ON_Mesh BoxAt(double c, double sx, double sy, double sz) {
    ON_Mesh mesh = Box(0.0, sx, sy, sz);
    mesh.Translate(ON_3dVector(c, c, c));
    return mesh;
}

// Far from the origin a box thinner than the float step there: only its
// doubles keep its faces apart.
const double kPlaces[] = {1000.1, 1e6 + 0.1};

class FarMesh : public ::testing::TestWithParam<double> {};

TEST_P(FarMesh, SatHoldsTheDoubles) {
    const double c = GetParam();
    for (double thickness : {1.0, 0.01}) {
        SCOPED_TRACE(thickness);
        const ON_Mesh mesh = BoxAt(c, thickness, 2, 3);
        ASSERT_EQ(mesh.Vertex(0), ON_3dPoint(c, c, c));
        const std::string path = TestDir() + "/far.sat";
        ASSERT_EQ(QDACISMesh::MeshToSAT(mesh, CString(path.c_str()), 1), 1) << Narrow(QDACISMesh::GetError());
        const kvf::SatReadResult read = kvf::readSatFile(path);
        ASSERT_TRUE(read.ok()) << read.error.describe();
        ASSERT_EQ(read.bodies.size(), 1u);
        const kvf::Polyhedron& body = read.bodies[0];
        ASSERT_EQ(body.vertexCount(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            bool found = false;
            for (int k = 0; k < 8; ++k)
                found = found || ON_3dPoint(&body.points[3 * i]) == mesh.Vertex(k);
            EXPECT_TRUE(found) << "SAT vertex " << i << " is none of the mesh's";
        }
        EXPECT_NEAR(kvbench::volume(body), thickness * 6.0, 1e-9);
    }
}

TEST_P(FarMesh, ObjPrintsTheDoublesInFull) {
    const double c = GetParam();
    const ON_Mesh mesh = BoxAt(c, 1, 2, 3);
    const std::string path = TestDir() + "/far.obj";
    ASSERT_EQ(QDOBJ::MeshToOBJ(mesh, CString(path.c_str()), 0), 1) << Narrow(QDOBJ::GetError());
    std::ifstream in(path);
    std::string tag;
    int i = 0;
    for (double x, y, z; in >> tag && tag == "v" && in >> x >> y >> z; ++i)
        EXPECT_EQ(ON_3dPoint(x, y, z), mesh.Vertex(i)) << i;
    EXPECT_EQ(i, 8);
}

// rhino3dm's box of a mesh comes from its doubles when it has them.
TEST_P(FarMesh, ThreeDmVersion5KeepsTheDoubles) {
    const double c = GetParam();
    const ON_Mesh mesh = BoxAt(c, 1, 2, 3);
    const std::string dir = TestDir();
    for (int version : {4, 5}) {
        SCOPED_TRACE(version);
        const ToolRun run = WrittenAndRead3dm(mesh, dir + "/far" + std::to_string(version) + ".3dm", version);
        ASSERT_EQ(run.status, 0) << run.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.output, m, std::regex(R"("min":\[([^,]+),([^,]+),([^\]]+)\])")))
            << run.output;
        const ON_3dPoint expected = version == 5 ? mesh.Vertex(0) : ON_3dPoint(mesh.m_V[0]);
        EXPECT_EQ(ON_3dPoint(std::stod(m[1]), std::stod(m[2]), std::stod(m[3])), expected) << run.output;
    }
}

// Binary STL is single precision by format: the floats go out and come back.
TEST_P(FarMesh, StlHoldsTheFloats) {
    const ON_Mesh mesh = BoxAt(GetParam(), 1, 2, 3);
    const std::string path = TestDir() + "/far.stl";
    ASSERT_EQ(QDSTL::MeshToSTL(mesh, CString(path.c_str()), QDSTL::kBinary), 1) << Narrow(QDSTL::GetError());
    ON_Mesh back;
    ASSERT_EQ(QDSTL::STLToMesh(CString(path.c_str()), back), 1) << Narrow(QDSTL::GetError());
    EXPECT_FALSE(back.HasDoublePrecisionVertices());
    ASSERT_EQ(back.VertexCount(), 8);
    for (int i = 0; i < 8; ++i) {
        bool found = false;
        for (int k = 0; k < 8; ++k)
            found = found || back.m_V[i] == mesh.m_V[k];
        EXPECT_TRUE(found) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, FarMesh, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param < 1e4 ? std::string("Thousand") : std::string("Million");
                         });

// ---- export option forms on the console ---------------------------------------

struct FormCase {
    const char* name;
    bool stl; // STL form, else 3DM
    int before;
    std::vector<std::wstring> answers;
    int result;
    int after;
};
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportOptions : public ::testing::TestWithParam<FormCase> {};

TEST_P(ExportOptions, AnsweredOnTheConsole) {
    const FormCase& c = GetParam();
    ScopedConsole console(c.answers);
    int option = c.before;
    const int result =
        c.stl ? QDSTL::GetSTLExportOptions(option, nullptr) : QD3DM::Get3DMExportOptions(option, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(option, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ExportOptions,
    ::testing::Values(
        FormCase{"StlEmptyKeeps", true, 1, {L""}, 1, 1}, FormCase{"StlNumber", true, 1, {L"0"}, 1, 0},
        FormCase{"StlNameAnyCase", true, 1, {L"ascii"}, 1, 0}, FormCase{"StlPrefix", true, 0, {L" b "}, 1, 1},
        FormCase{"StlInvalidThenValid", true, 1, {L"text", L"2", L"A"}, 1, 0},
        FormCase{"StlCancelToken", true, 1, {L"^C"}, 0, 1}, FormCase{"StlEndOfInput", true, 0, {}, 0, 0},
        FormCase{"StlUnknownValueShowsDefault", true, 9, {L""}, 1, 1},
        FormCase{"DmEmptyKeeps", false, 3, {L""}, 1, 3}, FormCase{"DmVersion5", false, 3, {L"5"}, 1, 5},
        FormCase{"DmName", false, 3, {L"rhino 4"}, 1, 4},
        FormCase{"DmAmbiguousPrefixAsksAgain", false, 3, {L"Rhino", L"4"}, 1, 4},
        FormCase{"DmCancelToken", false, 4, {L"^C"}, 0, 4}, FormCase{"DmEndOfInput", false, 3, {L"9"}, 0, 3}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(ExportOptionsForm, ShowsTheChoicesAndTheCurrentOne) {
    ScopedConsole console({L""});
    int option = 5;
    ASSERT_EQ(QD3DM::Get3DMExportOptions(option, nullptr), 1);
    EXPECT_NE(console.shown.find(L"3DM export options"), std::wstring::npos);
    EXPECT_NE(console.shown.find(L" * 5  Rhino 5"), std::wstring::npos);
    EXPECT_NE(console.shown.find(L"Archive version <Rhino 5>: "), std::wstring::npos);
}

} // namespace
