#pragma once
// The DXF writer, shared by its two files: dxfout.cpp writes a drawing in
// the release it was read in, dxf_upgrade.cpp brings one read from R12 up
// to R2010.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbproxy.h"
#include "dxfsource.h"

namespace kvdxf {

using Version = AcDbDxfFiler::Version;
using DxfSource = AcDbDatabase::Impl::DxfSource;

inline std::string_view trimmed(std::string_view v) {
    return AcDbDxfFiler::trimmed(v);
}

struct Group {
    int code;
    std::string_view value;    // as in the file, line end removed
    std::string_view codeText; // as in the file, blanks removed
};

// The groups of a stretch of a file the reader accepted already.
void groupsOf(std::string_view text, std::vector<Group>& out);

inline bool isZero(const Group& group, std::string_view value) {
    return group.code == 0 && trimmed(group.value) == value;
}

class Writer final : public AcDbDxfFiler::Sink {
  public:
    Writer(AcDbDatabase::Impl& impl, int fd) : m_impl(impl), m_fd(fd) {
        const DxfSource* src = impl.dxf.get();
        // The host writes R2010 only: a drawing read from R12 is brought up to it.
        m_version = AcDbDxfFiler::kR2010;
        m_upgrade = src && src->version == AcDbDxfFiler::kR12;
        // Text of files before R2007 is ANSI_1252; from R2007 on it is UTF-8.
        m_transcode = src && src->version < AcDbDxfFiler::kR2007 && m_version >= AcDbDxfFiler::kR2007;
    }
    bool write();
    // Why the drawing cannot be written (its release, an entity), when that is the failure.
    const std::string& refusal() const { return m_refusal; }
    // errno of the write that failed, 0 when none did.
    int writeError() const { return m_writeError; }

    void write(std::string& out, std::string_view bytes) override {
        writeAll(out);
        out.clear();
        writeAll(bytes);
    }

  private:
    void writeAll(std::string_view bytes) {
        while (!bytes.empty() && !m_failed) {
            const ssize_t done = ::write(m_fd, bytes.data(), std::min<size_t>(bytes.size(), size_t(1) << 30));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                m_failed = true;
                m_writeError = done < 0 ? errno : EIO;
                return;
            }
            bytes.remove_prefix(static_cast<size_t>(done));
            m_written += static_cast<size_t>(done);
        }
        // The disk starts on what is written while the rest is made, so that
        // the closing fsync has little left to wait for.
        if (m_written - m_started >= (size_t(64) << 20)) {
            ::sync_file_range(m_fd, static_cast<off_t>(m_started), static_cast<off_t>(m_written - m_started),
                              SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
    }
    void flush(bool force = false) {
        if (!force && m_out.size() < (1u << 20)) return;
        writeAll(m_out);
        m_out.clear();
    }
    void raw(AcDbSourceRange range) {
        const std::string_view bytes = m_impl.dxf->bytes;
        if (!m_transcode) {
            flush(true);
            if (range.end > range.begin) writeAll(bytes.substr(range.begin, range.end - range.begin));
            return;
        }
        for (size_t i = range.begin; i < range.end; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x80) {
                m_out += static_cast<char>(c);
            } else {
                m_out += static_cast<char>(0xC0 | (c >> 6));
                m_out += static_cast<char>(0x80 | (c & 0x3F));
            }
            if ((i & 0xFFFF) == 0) flush();
        }
        flush();
    }
    void header(AcDbSourceRange range);
    void layerRecords();
    void layerRecord(const AcDbLayerTableRecord* layer, AcDbStub* stub);
    void entities();
    void entity(AcDbStub* stub);
    void blockRecords();
    void blockRecord(AcDbStub* stub);
    // The BLOCKS section: every block table record's BLOCK, its entities
    // (none for the two spaces, whose entities go to ENTITIES) and ENDBLK.
    void blocks();
    void block(AcDbStub* stub, AcDbHandle recordHandle);
    bool hasOwnBlocks() const;
    // What follows the first record of an entity's bytes: its attributes and SEQEND.
    AcDbSourceRange trailerOf(AcDbSourceRange record) const;
    // The object's own fields; false, with the refusal set, when it cannot write them.
    bool fields(const AcDbObject& object, AcDbDxfFiler& filer, const char* type, AcDbHandle handle);
    void newDrawing();

    // Bringing an R12 drawing up to R2010: handles, owners and subclass
    // markers are added to what was read, and the objects R12 lacks are made.
    bool writeUpgraded();
    void upgradedHeader(const std::vector<Group>& groups, size_t begin, size_t end);
    void upgradedTables(const std::vector<Group>& groups, size_t begin, size_t end);
    void upgradedBlocks(const std::vector<Group>& groups, size_t begin, size_t end);
    void upgradedObjects();
    // Writes the records of `text` (an entity with its vertices, attributes
    // and SEQEND) with the first taking `handle`; false after a refusal.
    bool upgradedRecords(const Group* first, const Group* last, AcDbHandle handle, AcDbHandle owner);
    bool upgradedRecord(const Group* first, const Group* last, AcDbHandle handle, AcDbHandle owner);
    void viewportView(const Group* first, const Group* last);
    void emit(int code, std::string_view value);
    void emitHandle(int code, AcDbHandle handle);
    AcDbHandle fresh() { return AcDbHandle(m_nextFresh++); }
    AcDbHandle handleOrFresh(const Group* first, const Group* last);

    AcDbDatabase::Impl& m_impl;
    int m_fd;
    size_t m_written = 0, m_started = 0;
    std::string m_out;
    Version m_version;
    bool m_transcode = false;
    bool m_upgrade = false;
    bool m_failed = false;
    int m_writeError = 0;
    uint64_t m_nextFresh = 0;
    AcDbHandle m_modelRecord, m_paperRecord, m_modelLayout, m_paperLayout;
    AcDbHandle m_root, m_groups, m_layouts, m_blockRecordTable;
    uint64_t m_seed = 0;
    std::vector<std::pair<std::string, AcDbHandle>> m_blocks; // name as written, its record
    std::vector<AcDbStub*> m_newBlocks;                       // made since the R12 file was read
    std::vector<Group> m_record;                              // groups of the record being upgraded
    std::string m_refusal;
};

} // namespace kvdxf
