#include "opennurbs.h"

#include <cstring>
#include <zlib.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "3DM archives are little-endian; this writer copies memory as is");

namespace {

// The mesh record version this writer produces: major 3 (compressed arrays),
// minor 3 (texture rotation flag, mapping id and surface parameters).
const int kMeshMajorVersion = 3;
const int kMeshMinorVersion = 3;

// Buffers up to this size are stored, larger ones deflated, as openNURBS does.
const std::size_t kCompressionThreshold = 128;

} // namespace

ON_BinaryArchive::ON_BinaryArchive(ON::archive_mode mode) : m_mode(mode) {}
ON_BinaryArchive::~ON_BinaryArchive() = default;

bool ON_BinaryArchive::IsSupportedVersion(int version) {
    return version == 3 || version == 4 || version == 5 || version == 50;
}

bool ON_BinaryArchive::Fail(const std::string& text) {
    if (!m_failed) m_error = text;
    m_failed = true;
    return false;
}

void ON_BinaryArchive::Put(const void* p, std::size_t count) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    m_buffer.insert(m_buffer.end(), b, b + count);
}

void ON_BinaryArchive::PutHeader(unsigned int typecode, ON__INT64 value) {
    Put(&typecode, 4);
    if (SizeofChunkLength() == 8) {
        Put(&value, 8);
    } else {
        const ON__INT32 v32 = static_cast<ON__INT32>(value);
        Put(&v32, 4);
    }
}

bool ON_BinaryArchive::WriteByte(std::size_t count, const void* p) {
    if (m_failed) return false;
    if (m_mode != ON::write3dm) return Fail("The archive is not open for writing.");
    if (count == 0) return true;
    if (!p) return Fail("Nothing to write (null buffer).");
    // A chunk's CRC covers what is written directly into it, not its nested chunks.
    if (!m_chunks.empty()) m_chunks.back().crc = ON_CRC32(m_chunks.back().crc, count, p);
    Put(p, count);
    return true;
}

bool ON_BinaryArchive::WriteUuid(const ON_UUID& uuid) {
    unsigned char b[16];
    std::memcpy(b, &uuid.Data1, 4);
    std::memcpy(b + 4, &uuid.Data2, 2);
    std::memcpy(b + 6, &uuid.Data3, 2);
    std::memcpy(b + 8, uuid.Data4, 8);
    return WriteByte(16, b);
}

bool ON_BinaryArchive::BeginWrite3dmChunk(unsigned int typecode, ON__INT64 value) {
    if (m_failed) return false;
    if (m_mode != ON::write3dm) return Fail("The archive is not open for writing.");
    if (m_3dm_version == 0) return Fail("Write3dmStartSection must come before any chunk.");
    const bool is_short = (typecode & TCODE_SHORT) != 0;
    if (SizeofChunkLength() == 4 && is_short && (value < INT32_MIN || value > UINT32_MAX))
        return Fail("A short chunk value does not fit in 4 bytes.");
    const std::size_t length_offset = m_buffer.size() + 4;
    PutHeader(typecode, is_short ? value : 0);
    m_chunks.push_back(Chunk{typecode, is_short ? std::size_t(0) : length_offset, 0});
    return true;
}

bool ON_BinaryArchive::EndWrite3dmChunk() {
    if (m_failed) return false;
    if (m_chunks.empty()) return Fail("EndWrite3dmChunk without a chunk.");
    const Chunk c = m_chunks.back();
    m_chunks.pop_back();
    if (c.typecode & TCODE_SHORT) return true;
    if (c.typecode & TCODE_CRC) Put(&c.crc, 4);
    const std::size_t data_start = c.length_offset + SizeofChunkLength();
    const std::size_t length = m_buffer.size() - data_start;
    if (SizeofChunkLength() == 8) {
        const ON__INT64 len = static_cast<ON__INT64>(length);
        std::memcpy(&m_buffer[c.length_offset], &len, 8);
    } else {
        if (length > 0x7FFFFFFFu)
            return Fail("A chunk is longer than 2 GiB, more than a version " + std::to_string(m_3dm_version) +
                        " archive can hold (use version 5).");
        const ON__INT32 len = static_cast<ON__INT32>(length);
        std::memcpy(&m_buffer[c.length_offset], &len, 4);
    }
    return true;
}

bool ON_BinaryArchive::Write3dmChunkVersion(int major_version, int minor_version) {
    if (major_version < 0 || major_version > 15 || minor_version < 0 || minor_version > 15)
        return Fail("A chunk version must be 0..15 each.");
    return WriteChar(static_cast<unsigned char>((major_version << 4) | minor_version));
}

bool ON_BinaryArchive::WriteCompressedBuffer(std::size_t sizeof_buffer, const void* buffer) {
    if (sizeof_buffer > 0xFFFFFFFFu)
        return Fail("A buffer larger than 4 GiB cannot be written in a 3DM archive.");
    const ON__INT32 size32 = static_cast<ON__INT32>(static_cast<ON__UINT32>(sizeof_buffer));
    if (!WriteInt(size32)) return false;
    if (sizeof_buffer == 0) return true;
    if (!WriteInt(static_cast<ON__INT32>(ON_CRC32(0, sizeof_buffer, buffer)))) return false;
    if (sizeof_buffer <= kCompressionThreshold) return WriteChar(0) && WriteByte(sizeof_buffer, buffer);

    if (!WriteChar(1)) return false;
    uLongf packed_size = compressBound(static_cast<uLong>(sizeof_buffer));
    std::vector<unsigned char> packed(packed_size);
    const int zrc = compress2(packed.data(), &packed_size, static_cast<const Bytef*>(buffer),
                              static_cast<uLong>(sizeof_buffer), Z_BEST_SPEED);
    if (zrc != Z_OK) return Fail("zlib could not compress a buffer (error " + std::to_string(zrc) + ").");
    return BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 0) && WriteByte(packed_size, packed.data()) &&
           EndWrite3dmChunk();
}

bool ON_BinaryArchive::Write3dmStartSection(int version, const char* start_section_comment) {
    if (m_failed) return false;
    if (m_mode != ON::write3dm) return Fail("The archive is not open for writing.");
    if (m_3dm_version != 0) return Fail("The start section is already written.");
    if (!IsSupportedVersion(version))
        return Fail("3DM archive version " + std::to_string(version) +
                    " is not supported: versions 3, 4 and 5 can be written.");
    m_3dm_version = (version == 5) ? 50 : version;
    char header[33];
    std::snprintf(header, sizeof header, "3D Geometry File Format %8d", m_3dm_version);
    Put(header, 32);

    std::string comment = start_section_comment ? start_section_comment : "";
    if (!comment.empty() && comment.back() != '\n') comment += '\n';
    comment += "3DM I/O processor: openNURBS toolkit version " + std::to_string(ON_OPENNURBS_VERSION) + "\n";
    comment += '\x1a'; // end of text for programs that type the file
    comment += '\0';
    return BeginWrite3dmChunk(TCODE_COMMENTBLOCK, 0) && WriteByte(comment.size(), comment.data()) &&
           EndWrite3dmChunk();
}

bool ON_BinaryArchive::Write3dmProperties() {
    return BeginWrite3dmChunk(TCODE_PROPERTIES_TABLE, 0) &&
           BeginWrite3dmChunk(TCODE_PROPERTIES_OPENNURBS_VERSION, ON_OPENNURBS_VERSION) &&
           EndWrite3dmChunk() && BeginWrite3dmChunk(TCODE_ENDOFTABLE, 0) && EndWrite3dmChunk() &&
           EndWrite3dmChunk();
}

bool ON_BinaryArchive::Write3dmSettings() {
    return Write3dmEmptyTable(TCODE_SETTINGS_TABLE);
}

bool ON_BinaryArchive::Write3dmEmptyTable(unsigned int table_tcode) {
    return BeginWrite3dmChunk(table_tcode, 0) && BeginWrite3dmChunk(TCODE_ENDOFTABLE, 0) &&
           EndWrite3dmChunk() && EndWrite3dmChunk();
}

bool ON_BinaryArchive::BeginWrite3dmObjectTable() {
    return BeginWrite3dmChunk(TCODE_OBJECT_TABLE, 0);
}

bool ON_BinaryArchive::EndWrite3dmObjectTable() {
    if (m_chunks.size() != 1 || m_chunks.back().typecode != TCODE_OBJECT_TABLE)
        return Fail("EndWrite3dmObjectTable without BeginWrite3dmObjectTable.");
    return BeginWrite3dmChunk(TCODE_ENDOFTABLE, 0) && EndWrite3dmChunk() && EndWrite3dmChunk();
}

namespace {

// ON_Mesh as openNURBS archives it (mesh record version 3.3).
bool WriteMeshData(ON_BinaryArchive& a, const ON_Mesh& mesh) {
    const int vcount = mesh.VertexCount();
    const int fcount = mesh.FaceCount();
    bool rc = a.Write3dmChunkVersion(kMeshMajorVersion, kMeshMinorVersion) && a.WriteInt(vcount) &&
              a.WriteInt(fcount);
    // Packed texture and surface domains: unset.
    const double unset[8] = {ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE,
                             ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE};
    const double srf_scale[2] = {0.0, 0.0};
    // Cached boxes marked as not computed (minimum above maximum): the reader recomputes them.
    const float no_box3[6] = {1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f};
    const float no_box2[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    rc = rc && a.WriteDouble(8, unset) && a.WriteDouble(2, srf_scale) && a.WriteFloat(6, no_box3) &&
         a.WriteFloat(6, no_box3) && a.WriteFloat(4, no_box2);
    rc = rc && a.WriteInt(-1); // closed: not known
    rc = rc && a.WriteChar(0); // no mesh parameters
    for (int i = 0; i < 4 && rc; ++i)
        rc = a.WriteChar(0); // no curvature statistics

    // Face array: indices as bytes, shorts or ints, whichever holds every vertex index.
    const int index_size = vcount < 256 ? 1 : (vcount < 65536 ? 2 : 4);
    rc = rc && a.WriteInt(index_size);
    if (rc && fcount > 0) {
        const ON_MeshFace* f = mesh.m_F.Array();
        if (index_size == 4) {
            rc = a.WriteInt(4 * static_cast<std::size_t>(fcount), &f[0].vi[0]);
        } else {
            std::vector<unsigned char> packed(static_cast<std::size_t>(fcount) * 4 * index_size);
            for (int i = 0; i < fcount; ++i)
                for (int k = 0; k < 4; ++k) {
                    const unsigned int v = static_cast<unsigned int>(f[i].vi[k]);
                    if (index_size == 1)
                        packed[4 * i + k] = static_cast<unsigned char>(v);
                    else {
                        const ON__UINT16 s = static_cast<ON__UINT16>(v);
                        std::memcpy(&packed[2 * (4 * i + k)], &s, 2);
                    }
                }
            rc = a.WriteByte(packed.size(), packed.data());
        }
    }

    if (rc && vcount > 0) {
        const std::size_t n = static_cast<std::size_t>(vcount);
        rc = a.WriteCompressedBuffer(n * sizeof(ON_3fPoint), mesh.m_V.Array()) &&
             a.WriteCompressedBuffer(mesh.HasVertexNormals() ? n * sizeof(ON_3fVector) : 0,
                                     mesh.m_N.Array()) &&
             a.WriteCompressedBuffer(mesh.HasTextureCoordinates() ? n * sizeof(ON_2fPoint) : 0,
                                     mesh.m_T.Array()) &&
             a.WriteCompressedBuffer(0, nullptr) && // principal curvatures
             a.WriteCompressedBuffer(mesh.HasVertexColors() ? n * sizeof(ON_Color) : 0, mesh.m_C.Array());
    }
    rc = rc && a.WriteInt(0); // packed texture coordinates not rotated
    rc = rc && a.WriteUuid(ON_UUID{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}); // no texture mapping
    if (rc && vcount > 0) rc = a.WriteCompressedBuffer(0, nullptr);     // no surface parameters
    return rc;
}

// The user data with which openNURBS keeps a mesh's double-precision
// vertices in version 5 archives (its class ON_V5_MeshDoubleVertices, record
// version 2.2): a header naming the class and openNURBS as the application,
// then the counts and CRCs of both vertex arrays, by which a reader checks
// that the doubles still belong to the floats, and the doubles.
bool WriteDoubleVerticesUserData(ON_BinaryArchive& a, const ON_Mesh& mesh) {
    if (a.Archive3dmVersion() != 50 || !mesh.HasSynchronizedDoubleAndSinglePrecisionVertices()) return true;
    const ON_UUID class_id = {
        0x17F24E75u, 0x21BEu, 0x4A7Bu, {0x9F, 0x3D, 0x7F, 0x85, 0x22, 0x52, 0x47, 0xE3}};
    const ON_UUID opennurbs5_id = {
        0xC8CDA597u, 0xD957u, 0x4625u, {0xA4, 0xB3, 0xA0, 0xB5, 0x10, 0xFC, 0x30, 0xD4}};
    const int count = mesh.VertexCount();
    const std::size_t n = static_cast<std::size_t>(count);
    const ON__UINT32 float_crc = ON_CRC32(0, n * sizeof(ON_3fPoint), mesh.m_V.Array());
    const ON__UINT32 double_crc = ON_CRC32(0, n * sizeof(ON_3dPoint), mesh.m_dV.Array());
    const ON_Xform identity(1.0);
    return a.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_USERDATA, 0) && a.Write3dmChunkVersion(2, 2) &&
           a.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_USERDATA_HEADER, 0) && a.WriteUuid(class_id) &&
           a.WriteUuid(class_id) && // the item id: the class's own
           a.WriteInt(1) &&         // copy count
           a.WriteDouble(16, &identity.m_xform[0][0]) && a.WriteUuid(opennurbs5_id) &&
           a.WriteChar(0) && // not saved as goo
           a.WriteInt(a.Archive3dmVersion()) && a.WriteInt(ON_OPENNURBS_VERSION) && a.EndWrite3dmChunk() &&
           a.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 0) && a.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 0) &&
           a.WriteInt(1) && a.WriteInt(0) && // payload version 1.0
           a.WriteInt(count) && a.WriteInt(count) && a.WriteInt(static_cast<ON__INT32>(float_crc)) &&
           a.WriteInt(static_cast<ON__INT32>(double_crc)) && a.WriteInt(count) &&
           a.WriteDouble(3 * n, &mesh.m_dV.Array()->x) && a.EndWrite3dmChunk() && a.EndWrite3dmChunk() &&
           a.EndWrite3dmChunk();
}

} // namespace

bool ON_BinaryArchive::Write3dmObject(const ON_Object& object) {
    if (m_failed) return false;
    if (m_chunks.size() != 1 || m_chunks.back().typecode != TCODE_OBJECT_TABLE)
        return Fail("Write3dmObject outside the object table.");
    const ON_Mesh* mesh = dynamic_cast<const ON_Mesh*>(&object);
    if (!mesh)
        return Fail("Objects of type " + std::to_string(static_cast<int>(object.ObjectType())) +
                    " cannot be written to a 3DM archive: only meshes are supported.");
    return BeginWrite3dmChunk(TCODE_OBJECT_RECORD, 0) &&
           BeginWrite3dmChunk(TCODE_OBJECT_RECORD_TYPE, mesh->ObjectType()) && EndWrite3dmChunk() &&
           BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS, 0) &&
           BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_UUID, 0) && WriteUuid(mesh->ClassId()) &&
           EndWrite3dmChunk() && BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_DATA, 0) &&
           WriteMeshData(*this, *mesh) && EndWrite3dmChunk() && WriteDoubleVerticesUserData(*this, *mesh) &&
           BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_END, 0) && EndWrite3dmChunk() && EndWrite3dmChunk() &&
           BeginWrite3dmChunk(TCODE_OBJECT_RECORD_END, 0) && EndWrite3dmChunk() && EndWrite3dmChunk();
}

bool ON_BinaryArchive::Write3dmEndMark() {
    if (m_failed) return false;
    if (!m_chunks.empty()) return Fail("Write3dmEndMark with a chunk still open.");
    // The end chunk holds the length of the whole file, itself included.
    const std::size_t L = SizeofChunkLength();
    const ON__INT64 file_length = static_cast<ON__INT64>(m_buffer.size() + 4 + 2 * L);
    if (!BeginWrite3dmChunk(TCODE_ENDOFFILE, 0)) return false;
    if (L == 8) {
        if (!WriteByte(8, &file_length)) return false;
    } else {
        if (file_length > 0x7FFFFFFF)
            return Fail("The archive is larger than 2 GiB, more than a version " +
                        std::to_string(m_3dm_version) + " archive can hold (use version 5).");
        const ON__INT32 len32 = static_cast<ON__INT32>(file_length);
        if (!WriteByte(4, &len32)) return false;
    }
    if (!EndWrite3dmChunk()) return false;
    if (!Flush(m_buffer)) return Fail(m_error.empty() ? "The archive could not be written." : m_error);
    return true;
}

ON_BinaryFile::ON_BinaryFile(ON::archive_mode mode, FILE* fp) : ON_BinaryArchive(mode), m_fp(fp) {}

bool ON_BinaryFile::Flush(const std::vector<unsigned char>& bytes) {
    if (!m_fp) return Fail("No file to write the archive to.");
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_fp) != bytes.size() || std::fflush(m_fp) != 0)
        return Fail("Writing " + std::to_string(bytes.size()) + " bytes of the archive failed.");
    return true;
}

bool ON_WriteOneObjectArchive(ON_BinaryArchive& archive, int version, const ON_Object& object) {
    if (!archive.Write3dmStartSection(version, "Archive created by ON_WriteOneObjectArchive")) return false;
    if (!archive.Write3dmProperties() || !archive.Write3dmSettings()) return false;
    const int v = archive.Archive3dmVersion();
    // The tables each archive version has, in the order openNURBS writes them.
    const unsigned int v3_tables[] = {
        TCODE_BITMAP_TABLE, TCODE_MATERIAL_TABLE, TCODE_LAYER_TABLE, TCODE_GROUP_TABLE,
        TCODE_FONT_TABLE,   TCODE_DIMSTYLE_TABLE, TCODE_LIGHT_TABLE, TCODE_INSTANCE_DEFINITION_TABLE};
    const unsigned int v4_tables[] = {TCODE_BITMAP_TABLE,
                                      TCODE_TEXTURE_MAPPING_TABLE,
                                      TCODE_MATERIAL_TABLE,
                                      TCODE_LINETYPE_TABLE,
                                      TCODE_LAYER_TABLE,
                                      TCODE_GROUP_TABLE,
                                      TCODE_FONT_TABLE,
                                      TCODE_DIMSTYLE_TABLE,
                                      TCODE_LIGHT_TABLE,
                                      TCODE_HATCHPATTERN_TABLE,
                                      TCODE_INSTANCE_DEFINITION_TABLE};
    if (v < 4) {
        for (unsigned int t : v3_tables)
            if (!archive.Write3dmEmptyTable(t)) return false;
    } else {
        for (unsigned int t : v4_tables)
            if (!archive.Write3dmEmptyTable(t)) return false;
    }
    if (!archive.BeginWrite3dmObjectTable() || !archive.Write3dmObject(object) ||
        !archive.EndWrite3dmObjectTable())
        return false;
    if (v >= 4 && !archive.Write3dmEmptyTable(TCODE_HISTORYRECORD_TABLE)) return false;
    return archive.Write3dmEndMark();
}
