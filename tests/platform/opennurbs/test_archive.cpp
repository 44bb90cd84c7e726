#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace {

using Bytes = std::vector<unsigned char>;

// An archive kept in memory, so the tests can look at its bytes.
class MemoryArchive : public ON_BinaryArchive {
  public:
    MemoryArchive() : ON_BinaryArchive(ON::write3dm) {}
    Bytes bytes;
    bool flushed = false;

  protected:
    bool Flush(const std::vector<unsigned char>& b) override {
        bytes = b;
        flushed = true;
        return true;
    }
};

class NotAMesh : public ON_Object {
  public:
    bool IsValid(ON_TextLog*) const override { return true; }
    ON::object_type ObjectType() const override { return ON::point_object; }
    ON_UUID ClassId() const override { return ON_UUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}; }
};

// A grid of quads; n x n cells.
ON_Mesh Grid(int n) {
    ON_Mesh m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.SetVertex(m.VertexCount(), ON_3dPoint(i, j, 0.5 * i));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int v = j * (n + 1) + i;
            m.SetQuad(m.FaceCount(), v, v + 1, v + n + 2, v + n + 1);
        }
    return m;
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

std::int64_t Length(const Bytes& b, std::size_t at, int L) {
    if (L == 4) return static_cast<std::int32_t>(U32(b, at));
    std::int64_t v;
    std::memcpy(&v, &b[at], 8);
    return v;
}

// Walks the chunks in [begin, end), descending into the containers, and checks
// every CRC: a chunk's CRC covers what was written directly into it, with the
// nested chunks (the anonymous chunks of compressed buffers, found after a
// method byte 1) left out. Collects the type codes of the top level.
void CheckChunks(const Bytes& b, std::size_t begin, std::size_t end, int L, int depth,
                 std::vector<std::uint32_t>* top_level) {
    std::size_t pos = begin;
    while (pos < end) {
        const std::uint32_t tc = U32(b, pos);
        const std::int64_t value = Length(b, pos + 4, L);
        const std::size_t data = pos + 4 + L;
        if (depth == 0 && top_level) top_level->push_back(tc);
        if (tc & TCODE_SHORT) {
            pos = data;
            continue;
        }
        ASSERT_GE(value, 0) << std::hex << tc;
        const std::size_t data_end = data + static_cast<std::size_t>(value);
        ASSERT_LE(data_end, end) << "chunk " << std::hex << tc << " at " << std::dec << pos << " overruns";
        const bool container =
            (tc & 0xF0000000u) == TCODE_TABLE || tc == TCODE_OBJECT_RECORD || tc == TCODE_OPENNURBS_CLASS;
        const std::size_t content_end = (tc & TCODE_CRC) ? data_end - 4 : data_end;
        if (container) {
            CheckChunks(b, data, content_end, L, depth + 1, nullptr);
            if (tc & TCODE_CRC) {
                EXPECT_EQ(U32(b, content_end), 0u) << "container " << std::hex << tc;
            }
        } else if (tc & TCODE_CRC) {
            Bytes direct;
            std::size_t p = data;
            while (p < content_end) {
                if (p + 5 + L <= content_end && b[p] == 1 && U32(b, p + 1) == TCODE_ANONYMOUS_CHUNK) {
                    direct.push_back(1);
                    const std::size_t nested = p + 1;
                    const std::size_t nested_end =
                        nested + 4 + L + static_cast<std::size_t>(Length(b, nested + 4, L));
                    CheckChunks(b, nested, nested_end, L, depth + 1, nullptr);
                    p = nested_end;
                } else {
                    direct.push_back(b[p++]);
                }
            }
            EXPECT_EQ(ON_CRC32(0, direct.size(), direct.data()), U32(b, content_end))
                << "CRC of chunk " << std::hex << tc << " at " << std::dec << pos;
        }
        pos = data_end;
        if (tc == TCODE_ENDOFFILE) break;
    }
}

} // namespace

TEST(Archive, RefusesVersionsItCannotWrite) {
    for (int version : {-1, 0, 1, 2, 6, 7, 8, 60}) {
        MemoryArchive a;
        EXPECT_FALSE(ON_WriteOneObjectArchive(a, version, Grid(1))) << version;
        EXPECT_NE(a.ErrorText().find("version " + std::to_string(version) + " is not supported"),
                  std::string::npos)
            << a.ErrorText();
        EXPECT_FALSE(a.flushed);
    }
}

TEST(Archive, RefusesObjectsOtherThanMeshes) {
    MemoryArchive a;
    EXPECT_FALSE(ON_WriteOneObjectArchive(a, 3, NotAMesh()));
    EXPECT_NE(a.ErrorText().find("only meshes"), std::string::npos) << a.ErrorText();
    EXPECT_FALSE(a.flushed);
}

TEST(Archive, LayoutLengthsAndCrcsAsOpenNurbsWritesThem) {
    struct Case {
        int version;
        const char* header;
        int chunk_length_size;
        std::vector<std::uint32_t> tables;
    };
    const std::vector<std::uint32_t> v3 = {TCODE_COMMENTBLOCK,
                                           TCODE_PROPERTIES_TABLE,
                                           TCODE_SETTINGS_TABLE,
                                           TCODE_BITMAP_TABLE,
                                           TCODE_MATERIAL_TABLE,
                                           TCODE_LAYER_TABLE,
                                           TCODE_GROUP_TABLE,
                                           TCODE_FONT_TABLE,
                                           TCODE_DIMSTYLE_TABLE,
                                           TCODE_LIGHT_TABLE,
                                           TCODE_INSTANCE_DEFINITION_TABLE,
                                           TCODE_OBJECT_TABLE,
                                           TCODE_ENDOFFILE};
    const std::vector<std::uint32_t> v4 = {TCODE_COMMENTBLOCK,
                                           TCODE_PROPERTIES_TABLE,
                                           TCODE_SETTINGS_TABLE,
                                           TCODE_BITMAP_TABLE,
                                           TCODE_TEXTURE_MAPPING_TABLE,
                                           TCODE_MATERIAL_TABLE,
                                           TCODE_LINETYPE_TABLE,
                                           TCODE_LAYER_TABLE,
                                           TCODE_GROUP_TABLE,
                                           TCODE_FONT_TABLE,
                                           TCODE_DIMSTYLE_TABLE,
                                           TCODE_LIGHT_TABLE,
                                           TCODE_HATCHPATTERN_TABLE,
                                           TCODE_INSTANCE_DEFINITION_TABLE,
                                           TCODE_OBJECT_TABLE,
                                           TCODE_HISTORYRECORD_TABLE,
                                           TCODE_ENDOFFILE};
    const Case cases[] = {{3, "3D Geometry File Format        3", 4, v3},
                          {4, "3D Geometry File Format        4", 4, v4},
                          {5, "3D Geometry File Format       50", 8, v4},
                          {50, "3D Geometry File Format       50", 8, v4}};
    // 2 cells: stored buffers, byte indices; 200 cells: zlib buffers, short indices.
    for (int cells : {1, 200}) {
        const ON_Mesh mesh = Grid(cells);
        for (const Case& c : cases) {
            SCOPED_TRACE("version " + std::to_string(c.version) + ", " + std::to_string(cells) + " cells");
            MemoryArchive a;
            ASSERT_TRUE(ON_WriteOneObjectArchive(a, c.version, mesh)) << a.ErrorText();
            const Bytes& b = a.bytes;
            ASSERT_GT(b.size(), 64u);
            EXPECT_EQ(std::string(b.begin(), b.begin() + 32), c.header);
            // The end mark holds the length of the whole file.
            EXPECT_EQ(Length(b, b.size() - c.chunk_length_size, c.chunk_length_size),
                      static_cast<std::int64_t>(b.size()));
            std::vector<std::uint32_t> top;
            CheckChunks(b, 32, b.size(), c.chunk_length_size, 0, &top);
            EXPECT_EQ(top, c.tables);
        }
    }
}

TEST(Archive, Crc32IsTheOneOpenNurbsStoresInItsFiles) {
    // The class-id chunk of the mesh in a file openNURBS wrote: 16 bytes of
    // ON_Mesh's class id followed by their CRC.
    std::ifstream in(std::string(KV_SAMPLES_DIR) + "/3dm/opennurbs_v2_my_mesh.3dm", std::ios::binary);
    ASSERT_TRUE(in) << "sample missing";
    const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t uuid_chunk = 0x4ae;
    ASSERT_EQ(U32(b, uuid_chunk), TCODE_OPENNURBS_CLASS_UUID);
    const ON_UUID id = ON_Mesh().ClassId();
    EXPECT_EQ(std::memcmp(&b[uuid_chunk + 8], &id.Data1, 4), 0);
    EXPECT_EQ(ON_CRC32(0, 16, &b[uuid_chunk + 8]), U32(b, uuid_chunk + 24));
}

TEST(Archive, FileArchiveWritesThroughToTheFile) {
    const std::string path = ::testing::TempDir() + "onurbs_archive_test.3dm";
    FILE* fp = ON::OpenFile(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ON_BinaryFile file(ON::write3dm, fp);
    const bool ok = ON_WriteOneObjectArchive(file, 3, Grid(2));
    ON::CloseFile(fp);
    ASSERT_TRUE(ok) << file.ErrorText();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    MemoryArchive same;
    ASSERT_TRUE(ON_WriteOneObjectArchive(same, 3, Grid(2)));
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), same.bytes.size());
    std::remove(path.c_str());
}

namespace {

std::vector<std::size_t> Find(const Bytes& b, std::uint32_t typecode) {
    std::vector<std::size_t> at;
    for (std::size_t p = 0; p + 4 <= b.size(); ++p)
        if (U32(b, p) == typecode) at.push_back(p);
    return at;
}

} // namespace

// openNURBS keeps a mesh's doubles in a version 5 archive as the user data of
// its class ON_V5_MeshDoubleVertices, checked by the CRCs of both arrays
// (rhino3dm reads them back: the peer test). Versions 3 and 4 have no doubles.
TEST(Archive, Version5CarriesTheDoublesAsOpenNurbsUserData) {
    ON_Mesh mesh = Grid(3);
    mesh.Translate(ON_3dVector(1e6 + 0.1, 1e4 + 0.1, 0));
    ASSERT_TRUE(mesh.HasSynchronizedDoubleAndSinglePrecisionVertices());
    const int n = mesh.VertexCount();
    for (int version : {3, 4, 50}) {
        SCOPED_TRACE(version);
        MemoryArchive a;
        ASSERT_TRUE(ON_WriteOneObjectArchive(a, version, mesh)) << a.ErrorText();
        const Bytes& b = a.bytes;
        const std::vector<std::size_t> found = Find(b, TCODE_OPENNURBS_CLASS_USERDATA);
        if (version != 50) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        std::size_t p = found[0] + 12;
        EXPECT_EQ(b[p++], 0x22) << "user data record version 2.2";
        ASSERT_EQ(U32(b, p), TCODE_OPENNURBS_CLASS_USERDATA_HEADER);
        const std::size_t header = p + 12, header_length = static_cast<std::size_t>(Length(b, p + 4, 8));
        EXPECT_EQ(header_length, 16u + 16 + 4 + 128 + 16 + 1 + 4 + 4 + 4);
        const unsigned char class_id[16] = {0x75, 0x4e, 0xf2, 0x17, 0xbe, 0x21, 0x7b, 0x4a,
                                            0x9f, 0x3d, 0x7f, 0x85, 0x22, 0x52, 0x47, 0xe3};
        EXPECT_EQ(std::memcmp(&b[header], class_id, 16), 0);
        EXPECT_EQ(ON_CRC32(0, header_length - 4, &b[header]), U32(b, header + header_length - 4));
        p = header + header_length;
        ASSERT_EQ(U32(b, p), TCODE_ANONYMOUS_CHUNK);
        ASSERT_EQ(U32(b, p + 12), TCODE_ANONYMOUS_CHUNK);
        const std::size_t payload = p + 24;
        const std::size_t payload_length = static_cast<std::size_t>(Length(b, p + 16, 8));
        const std::uint32_t expected_ints[] = {1,
                                               0,
                                               std::uint32_t(n),
                                               std::uint32_t(n),
                                               ON_CRC32(0, n * sizeof(ON_3fPoint), mesh.m_V.Array()),
                                               ON_CRC32(0, n * sizeof(ON_3dPoint), mesh.m_dV.Array()),
                                               std::uint32_t(n)};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(U32(b, payload + 4 * k), expected_ints[k]) << k;
        EXPECT_EQ(std::memcmp(&b[payload + 28], mesh.m_dV.Array(), n * sizeof(ON_3dPoint)), 0);
        EXPECT_EQ(payload_length, 28 + n * sizeof(ON_3dPoint) + 4);
        EXPECT_EQ(ON_CRC32(0, payload_length - 4, &b[payload]), U32(b, payload + payload_length - 4));
    }

    // Doubles a reader could not trust are not written.
    mesh.m_V[0].x += 1.0f;
    MemoryArchive a;
    ASSERT_TRUE(ON_WriteOneObjectArchive(a, 5, mesh));
    EXPECT_TRUE(Find(a.bytes, TCODE_OPENNURBS_CLASS_USERDATA).empty());
}
