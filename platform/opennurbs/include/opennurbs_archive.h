#pragma once

#include <string>
#include <vector>
#include "opennurbs_object.h"

// Chunk type codes of the 3DM archive format.
#define TCODE_COMMENTBLOCK 0x00000001u
#define TCODE_ENDOFFILE 0x00007FFFu
#define TCODE_OPENNURBS_OBJECT 0x00020000u
#define TCODE_INTERFACE 0x02000000u
#define TCODE_TABLE 0x10000000u
#define TCODE_TABLEREC 0x20000000u
#define TCODE_USER 0x40000000u
#define TCODE_SHORT 0x80000000u
#define TCODE_CRC 0x8000u
#define TCODE_ANONYMOUS_CHUNK (TCODE_USER | TCODE_CRC | 0x0000u)

#define TCODE_MATERIAL_TABLE (TCODE_TABLE | 0x0010u)
#define TCODE_LAYER_TABLE (TCODE_TABLE | 0x0011u)
#define TCODE_LIGHT_TABLE (TCODE_TABLE | 0x0012u)
#define TCODE_OBJECT_TABLE (TCODE_TABLE | 0x0013u)
#define TCODE_PROPERTIES_TABLE (TCODE_TABLE | 0x0014u)
#define TCODE_SETTINGS_TABLE (TCODE_TABLE | 0x0015u)
#define TCODE_BITMAP_TABLE (TCODE_TABLE | 0x0016u)
#define TCODE_USER_TABLE (TCODE_TABLE | 0x0017u)
#define TCODE_GROUP_TABLE (TCODE_TABLE | 0x0018u)
#define TCODE_FONT_TABLE (TCODE_TABLE | 0x0019u)
#define TCODE_DIMSTYLE_TABLE (TCODE_TABLE | 0x0020u)
#define TCODE_INSTANCE_DEFINITION_TABLE (TCODE_TABLE | 0x0021u)
#define TCODE_HATCHPATTERN_TABLE (TCODE_TABLE | 0x0022u)
#define TCODE_LINETYPE_TABLE (TCODE_TABLE | 0x0023u)
#define TCODE_TEXTURE_MAPPING_TABLE (TCODE_TABLE | 0x0025u)
#define TCODE_HISTORYRECORD_TABLE (TCODE_TABLE | 0x0026u)
#define TCODE_ENDOFTABLE 0xFFFFFFFFu

#define TCODE_PROPERTIES_OPENNURBS_VERSION (TCODE_TABLEREC | TCODE_SHORT | 0x0026u)
#define TCODE_OBJECT_RECORD (TCODE_TABLEREC | TCODE_CRC | 0x0070u)
#define TCODE_OBJECT_RECORD_TYPE (TCODE_INTERFACE | TCODE_SHORT | 0x0071u)
#define TCODE_OBJECT_RECORD_END (TCODE_INTERFACE | TCODE_SHORT | 0x007Fu)

#define TCODE_OPENNURBS_CLASS (TCODE_OPENNURBS_OBJECT | 0x7FFAu)
#define TCODE_OPENNURBS_CLASS_UUID (TCODE_OPENNURBS_OBJECT | TCODE_CRC | 0x7FFBu)
#define TCODE_OPENNURBS_CLASS_DATA (TCODE_OPENNURBS_OBJECT | TCODE_CRC | 0x7FFCu)
#define TCODE_OPENNURBS_CLASS_END (TCODE_OPENNURBS_OBJECT | TCODE_SHORT | 0x7FFFu)
#define TCODE_OPENNURBS_CLASS_USERDATA (TCODE_OPENNURBS_OBJECT | 0x7FFDu)
#define TCODE_OPENNURBS_CLASS_USERDATA_HEADER (TCODE_OPENNURBS_OBJECT | TCODE_CRC | 0x7FF9u)

// Writes a 3DM archive. The archive is assembled in memory (chunk lengths are
// filled in when a chunk ends) and reaches the file at Write3dmEndMark().
// Archive versions 2, 3 and 4 use 4-byte chunk lengths, 5 (written as 50) and
// later 8-byte ones. Each chunk whose type code has TCODE_CRC ends with the
// CRC-32 of the bytes written directly into it, nested chunks excluded, as
// openNURBS computes it. Every failure leaves its reason in ErrorText().
class ON_CLASS ON_BinaryArchive {
  public:
    explicit ON_BinaryArchive(ON::archive_mode mode);
    ON_BinaryArchive(const ON_BinaryArchive&) = delete;
    ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;
    virtual ~ON_BinaryArchive();

    // Versions written: 2, 3, 4, 5 and 50 (5 is written as 50, as openNURBS does).
    static bool IsSupportedVersion(int version);

    bool Write3dmStartSection(int version, const char* start_section_comment);
    // The properties table with the toolkit version.
    bool Write3dmProperties();
    // The settings table; the reader keeps its defaults for every setting.
    bool Write3dmSettings();
    // An empty table of the given type code (bitmaps, materials, layers...).
    bool Write3dmEmptyTable(unsigned int table_tcode);
    bool BeginWrite3dmObjectTable();
    // One object record. Only ON_Mesh is written; other classes are refused.
    // In a version 5 archive a mesh's double-precision vertices, when in step
    // with its floats, follow as the user data openNURBS writes for them
    // (ON_V5_MeshDoubleVertices); versions 3 and 4 have no place for them.
    bool Write3dmObject(const ON_Object& object);
    bool EndWrite3dmObjectTable();
    // The end-of-file chunk; then the archive is flushed to its destination.
    bool Write3dmEndMark();

    int Archive3dmVersion() const { return m_3dm_version; }
    // Reason of the last failure, empty when nothing failed.
    const std::string& ErrorText() const { return m_error; }

    // Chunks (public for classes that write their own data, as in openNURBS).
    // A short chunk (TCODE_SHORT in the type code) holds value itself; a long
    // chunk takes 0 and its length is stored by EndWrite3dmChunk(). Every
    // Begin is closed by an End, short chunks included.
    bool BeginWrite3dmChunk(unsigned int typecode, ON__INT64 value);
    bool EndWrite3dmChunk();
    bool Write3dmChunkVersion(int major_version, int minor_version);

    bool WriteByte(std::size_t count, const void* p);
    bool WriteChar(unsigned char c) { return WriteByte(1, &c); }
    bool WriteInt(ON__INT32 i) { return WriteByte(4, &i); }
    bool WriteInt(std::size_t count, const ON__INT32* p) { return WriteByte(4 * count, p); }
    bool WriteShort(std::size_t count, const ON__UINT16* p) { return WriteByte(2 * count, p); }
    bool WriteFloat(std::size_t count, const float* p) { return WriteByte(4 * count, p); }
    bool WriteDouble(std::size_t count, const double* p) { return WriteByte(8 * count, p); }
    bool WriteUuid(const ON_UUID& uuid);
    // Size (4 bytes), CRC-32 of the data, method (0 stored, 1 zlib) and the data,
    // compressed into an anonymous chunk when larger than 128 bytes.
    bool WriteCompressedBuffer(std::size_t sizeof_buffer, const void* buffer);

  protected:
    // Receives the finished archive.
    virtual bool Flush(const std::vector<unsigned char>& bytes) = 0;
    bool Fail(const std::string& text);

  private:
    struct Chunk {
        unsigned int typecode;
        std::size_t length_offset;
        ON__UINT32 crc;
    };
    void Put(const void* p, std::size_t count);
    void PutHeader(unsigned int typecode, ON__INT64 value);
    std::size_t SizeofChunkLength() const { return m_3dm_version >= 50 ? 8 : 4; }

    ON::archive_mode m_mode;
    int m_3dm_version = 0;
    bool m_failed = false;
    std::vector<unsigned char> m_buffer;
    std::vector<Chunk> m_chunks;
    std::string m_error;
};

// An archive that goes to an open file (opened with ON::OpenFile(path, "wb")).
class ON_CLASS ON_BinaryFile : public ON_BinaryArchive {
  public:
    ON_BinaryFile(ON::archive_mode mode, FILE* fp);

  protected:
    bool Flush(const std::vector<unsigned char>& bytes) override;

  private:
    FILE* m_fp;
};

// Writes a complete archive holding one object: start section, properties,
// settings, the empty tables of that version, the object table and the end mark.
ON_DECL bool ON_WriteOneObjectArchive(ON_BinaryArchive& archive, int version, const ON_Object& object);
