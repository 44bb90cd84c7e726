#include "admesh.h"

#include <kvformats/stl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

const std::string kSamples = std::string(KV_SAMPLES_DIR) + "/stl/";
const std::string kTmp = std::string(KV_TEST_TMP) + "/";

TEST(StlRead, SamplesFromOtherProgramsReadWithTheirTriangleCounts) {
    const struct {
        const char* file;
        size_t triangles;
    } samples[] = {
        {"trimesh_round_autodesk_asm.stl", 1120},
        {"trimesh_torus.stl", 8700},
        {"trimesh_featuretype.stl", 3476},
        {"trimesh_box.stl", 8954},
        {"trimesh_20mm-xyz-cube_autodesk_atf.stl", 260},
        {"assimp_3DSMaxExport.stl", 2000},
    };
    for (const auto& sample : samples) {
        kvf::StlMesh mesh;
        std::string error;
        ASSERT_TRUE(kvf::readStl(kSamples + sample.file, mesh, error, true)) << error;
        EXPECT_EQ(mesh.triangleCount(), sample.triangles) << sample.file;
        EXPECT_EQ(mesh.normals.size(), 3 * sample.triangles) << sample.file;
        EXPECT_TRUE(mesh.binary) << sample.file; // "solid" headers included
    }
}

// A closed octahedron with coordinates that text output must carry exactly.
std::vector<float> octahedron() {
    const float s = 0.1f, big = 3.0e7f, tiny = 1.5e-30f;
    const float v[6][3] = {{big, tiny, 0}, {-s, 0, 0}, {0, s, 0}, {0, -s, -tiny}, {0, 0, s}, {0, 0, -s}};
    const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                             {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    std::vector<float> corners;
    for (const auto& f : faces)
        for (int k : f)
            corners.insert(corners.end(), v[k], v[k] + 3);
    return corners;
}

TEST(StlWrite, RoundTripIsExactAndAdmeshAgrees) {
    const std::vector<float> corners = octahedron();
    for (const auto format : {kvf::StlFormat::Binary, kvf::StlFormat::Ascii}) {
        const bool ascii = format == kvf::StlFormat::Ascii;
        const std::string path = kTmp + (ascii ? "octahedron_ascii.stl" : "octahedron_binary.stl");
        std::string error;
        // A name beginning with "solid" must not make the binary file look like text.
        ASSERT_TRUE(kvf::writeStl(path, corners.data(), 8, format, "solid octahedron", error)) << error;
        kvf::StlMesh mesh;
        ASSERT_TRUE(kvf::readStl(path, mesh, error)) << error;
        EXPECT_EQ(mesh.binary, !ascii);
        EXPECT_EQ(mesh.corners, corners);

        const kvtest::AdmeshReport report = kvtest::runAdmesh(path);
        ASSERT_TRUE(report.ran);
        EXPECT_EQ(report.fileType, ascii ? "ASCII STL file" : "Binary STL file");
        EXPECT_EQ(report.figures.at("Number of facets"), 8);
        EXPECT_EQ(report.figures.at("Total disconnected facets"), 0);
        EXPECT_EQ(report.figures.at("Backwards edges"), 0);
        EXPECT_EQ(report.figures.at("Facets reversed"), 0);
    }
}

// Whatever name the caller gives, the writer's file reads back.
TEST(StlWrite, EveryNameReadsBack) {
    const std::vector<float> corners = octahedron();
    const std::string names[] = {std::string("nul\0inside", 11), "two\nlines\r", "", "   ", "W\xc3\xbcrfel",
                                 std::string(200, 'x')};
    for (const auto format : {kvf::StlFormat::Binary, kvf::StlFormat::Ascii})
        for (const std::string& name : names) {
            const std::string path = kTmp + "named.stl";
            std::string error;
            ASSERT_TRUE(kvf::writeStl(path, corners.data(), 8, format, name, error)) << error;
            kvf::StlMesh mesh;
            EXPECT_TRUE(kvf::readStl(path, mesh, error)) << error;
            EXPECT_EQ(mesh.corners, corners);
        }
}

std::string binaryStl(uint32_t announced, uint32_t stored, float firstX) {
    std::string bytes(84 + 50 * size_t(stored), '\0');
    std::memcpy(&bytes[0], "solid trap", 10);
    std::memcpy(&bytes[80], &announced, 4);
    if (stored > 0) std::memcpy(&bytes[84 + 12], &firstX, 4);
    return bytes;
}

TEST(StlRead, BadInputIsRefusedWithPlaceAndExpectation) {
    const std::string facetStart = "solid t\nfacet normal 0 0 1\n outer loop\n vertex 0 0 0\n";
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {binaryStl(3, 2, 0.0f),
         "bad: offset 80: binary STL announces 3 triangles, which need 234 bytes, but the file "
         "has 184 bytes"},
        {binaryStl(1, 1, std::numeric_limits<float>::quiet_NaN()),
         "bad: offset 96 (triangle 1): expected a finite coordinate, found NaN"},
        {binaryStl(1, 1, std::numeric_limits<float>::infinity()),
         "bad: offset 96 (triangle 1): expected a finite coordinate, found infinity"},
        {"abc", "bad: 3 bytes: expected a binary STL"},
        {facetStart + " vertex 1 0 0\n", "bad: line 6: expected \"vertex\", found the end of the file"},
        {facetStart + " vertex 1 abc 0\n", "bad: line 5: expected a vertex coordinate, found \"abc\""},
        {facetStart + " vertex 1 nan 0\n",
         "bad: line 5: expected a vertex coordinate that is finite, found \"nan\""},
        {facetStart + " vertex 1 0 0\n vertex 0 1 0\n vertex 1 1 1\n endloop\nendfacet\nendsolid t\n",
         "bad: line 7: expected \"endloop\", found \"vertex\""},
        {"solid t\nfacet normal 0 0 1\n outer loop\n" + std::string(100, '\0'),
         "bad: offset 80: binary STL announces"},
        {"solid t\nfacet normal 0 0 1\n outer \x01loop\n",
         "bad: line 3: expected \"loop\", found binary data"},
    };
    for (const auto& c : cases) {
        kvf::StlMesh mesh;
        std::string error;
        EXPECT_FALSE(kvf::readStlBuffer(c.bytes.data(), c.bytes.size(), "bad", mesh, error));
        EXPECT_EQ(error.compare(0, std::strlen(c.message), c.message), 0) << error;
        EXPECT_EQ(mesh.triangleCount(), 0u);
    }
    kvf::StlMesh mesh;
    std::string error;
    EXPECT_FALSE(kvf::readStl(kTmp + "missing.stl", mesh, error));
    EXPECT_NE(error.find("missing.stl: cannot open for reading"), std::string::npos) << error;
    EXPECT_FALSE(kvf::readStl(kTmp, mesh, error));
    EXPECT_NE(error.find(": not a regular file"), std::string::npos) << error;
}

TEST(StlRead, AsciiVariantsOfOtherExporters) {
    // Upper-case keywords, signed exponents, several solids in one file, CRLF.
    const std::string text =
        "SOLID A\r\nFACET NORMAL 0 0 +1\r\nOUTER LOOP\r\nVERTEX 0 0 0\r\nVERTEX 1E+0 0 0\r\n"
        "VERTEX 0 1 -0.0\r\nENDLOOP\r\nENDFACET\r\nENDSOLID A\r\nsolid b\nfacet normal 0 0 1\n"
        "outer loop\nvertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\nendloop\nendfacet\nendsolid\n";
    kvf::StlMesh mesh;
    std::string error;
    ASSERT_TRUE(kvf::readStlBuffer(text.data(), text.size(), "multi", mesh, error)) << error;
    EXPECT_FALSE(mesh.binary);
    EXPECT_EQ(mesh.name, "A");
    ASSERT_EQ(mesh.triangleCount(), 2u);
    EXPECT_EQ(mesh.corners[3], 1.0f);
    EXPECT_EQ(mesh.corners[17], 1.0f);
}

} // namespace
