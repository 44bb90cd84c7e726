// Writing ASCII DXF: what the drawing models is written from its objects,
// everything else back as it was read. The file is written beside the
// target under a temporary name and renamed over it only when complete.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dbproxy.h"
#include "../db/dxfregistry.h"
#include "dxfsource.h"
#include "utf8.h"

namespace {

using Version = AcDbDxfFiler::Version;
using DxfSource = AcDbDatabase::Impl::DxfSource;

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
        v.remove_suffix(1);
    return v;
}

class Writer final : public AcDbDxfFiler::Sink {
  public:
    Writer(AcDbDatabase::Impl& impl, int fd) : m_impl(impl), m_fd(fd) {
        const DxfSource* src = impl.dxf.get();
        m_version = src && src->version == AcDbDxfFiler::kR12 ? AcDbDxfFiler::kR12 : AcDbDxfFiler::kR2010;
        // Text of files before R2007 is ANSI_1252; from R2007 on it is UTF-8.
        m_transcode = src && src->version < AcDbDxfFiler::kR2007 && m_version >= AcDbDxfFiler::kR2007;
    }
    bool write();
    // Why the drawing cannot be written in its release, when that is the failure.
    const std::string& refusal() const { return m_refusal; }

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
    void newDrawing();

    AcDbDatabase::Impl& m_impl;
    int m_fd;
    size_t m_written = 0, m_started = 0;
    std::string m_out;
    Version m_version;
    bool m_transcode = false;
    bool m_failed = false;
    std::string m_refusal;
};

void Writer::header(AcDbSourceRange range) {
    // The header as read with the release and the handle seed brought up to date.
    const std::string_view bytes = m_impl.dxf->bytes;
    std::string_view text(bytes.data() + range.begin, range.end - range.begin);
    AcDbDxfFiler filer(m_out, m_version);
    size_t pos = 0;
    std::string_view pending;
    bool sawSeed = false;
    while (pos < text.size()) {
        size_t e1 = text.find('\n', pos);
        if (e1 == std::string_view::npos) break;
        size_t e2 = text.find('\n', e1 + 1);
        if (e2 == std::string_view::npos) e2 = text.size();
        const std::string_view code = trimmed(text.substr(pos, e1 - pos));
        std::string_view value = text.substr(e1 + 1, e2 - e1 - 1);
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        pos = e2 + 1;
        if (code == "0" && trimmed(value) == "ENDSEC" && !sawSeed && m_version != AcDbDxfFiler::kR12) {
            filer.writeString(9, "$HANDSEED");
            filer.writeHandle(5, AcDbHandle(m_impl.handseed));
        }
        if (pending == "$ACADVER" && code == "1") {
            filer.writeString(1, acdbDxfVersionName(m_version));
        } else if (pending == "$HANDSEED" && code == "5") {
            filer.writeHandle(5, AcDbHandle(m_impl.handseed));
            sawSeed = true;
        } else {
            m_out.append(code.data(), code.size());
            m_out += '\n';
            if (m_transcode) {
                for (const char ch : value) {
                    const unsigned char c = static_cast<unsigned char>(ch);
                    if (c < 0x80)
                        m_out += ch;
                    else
                        m_out += static_cast<char>(0xC0 | (c >> 6)),
                            m_out += static_cast<char>(0x80 | (c & 0x3F));
                }
            } else {
                m_out.append(value.data(), value.size());
            }
            m_out += '\n';
        }
        pending = code == "9" ? trimmed(value) : std::string_view();
    }
    flush();
}

void Writer::layerRecord(const AcDbLayerTableRecord* layer, AcDbStub* stub) {
    if (!layer->isModified() && !stub->source.empty()) {
        raw(stub->source);
        return;
    }
    AcDbDxfFiler filer(m_out, m_version);
    const AcCmColor color = layer->color();
    const long index = color.colorIndex() * (layer->isOff() ? -1 : 1);
    const long flags = (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0);
    filer.writeString(0, "LAYER");
    if (m_version != AcDbDxfFiler::kR12) {
        filer.writeHandle(5, stub->handle);
        filer.writeHandle(330, m_impl.layerTable.handle());
    }
    filer.writeSubclass("AcDbSymbolTableRecord");
    filer.writeSubclass("AcDbLayerTableRecord");
    filer.writeText(2, layer->nameRef());
    filer.writeInt(70, flags);
    filer.writeInt(62, index);
    if (color.isByColor() && m_version >= AcDbDxfFiler::kR2004)
        filer.writeInt(420, static_cast<long>(color.red()) << 16 | color.green() << 8 | color.blue());
    // The linetype the record names stays as read; others take Continuous.
    std::wstring linetype = L"Continuous";
    if (!stub->source.empty()) {
        const std::string_view bytes = m_impl.dxf->bytes;
        std::string_view rec(bytes.data() + stub->source.begin, stub->source.end - stub->source.begin);
        size_t pos = 0;
        while (pos < rec.size()) {
            const size_t e1 = rec.find('\n', pos);
            if (e1 == std::string_view::npos) break;
            size_t e2 = rec.find('\n', e1 + 1);
            if (e2 == std::string_view::npos) e2 = rec.size();
            if (trimmed(rec.substr(pos, e1 - pos)) == "6")
                linetype = filer.toText(trimmed(rec.substr(e1 + 1, e2 - e1 - 1)));
            pos = e2 + 1;
        }
    }
    filer.writeText(6, linetype);
    if (m_version != AcDbDxfFiler::kR12) {
        filer.writeInt(370, -3);
        if (m_impl.dxf && !m_impl.dxf->plotStyleHandle.isNull())
            filer.writeHandle(390, m_impl.dxf->plotStyleHandle);
    }
    flush();
}

void Writer::layerRecords() {
    const auto* table = static_cast<const AcDbLayerTable*>(m_impl.layerTable.stub()->object.get());
    for (const AcDbObjectId& id : table->recordIds()) {
        AcDbStub* stub = id.stub();
        if (stub->erased || !stub->object) continue;
        layerRecord(static_cast<const AcDbLayerTableRecord*>(stub->object.get()), stub);
    }
}

void Writer::entity(AcDbStub* stub) {
    const AcDbEntity* entity = static_cast<const AcDbEntity*>(stub->object.get());
    if (AcDbProxyEntity::cast(entity) || (!entity->isModified() && !stub->source.empty())) {
        raw(stub->source);
        return;
    }
    const AcDbDxfKind* kind = AcDbDxfKind::find(entity->isA());
    if (!kind) return;
    // R12 knows no ACIS data and no subdivision meshes: such an entity would
    // be lost, so the save fails instead.
    const std::string_view name = kind->dxfName;
    if (m_version == AcDbDxfFiler::kR12 &&
        (name == "3DSOLID" || name == "BODY" || name == "REGION" || name == "MESH")) {
        m_refusal = "the drawing is an R12 DXF, which cannot hold " + std::string(name) + " entities";
        m_failed = true;
        return;
    }
    AcDbDxfFiler filer(m_out, m_version, this);
    const bool sequence = std::string_view(kind->dxfName) == "POLYLINE";
    const AcDbHandle ownerHandle = entity->ownerId().handle();
    filer.writeString(0, kind->dxfName);
    filer.writeHandle(5, stub->handle);
    if (m_version != AcDbDxfFiler::kR12) filer.writeHandle(330, ownerHandle);
    entity->dxfOutFields(&filer);
    flush();
    if (!sequence) return;
    AcDbObjectIdArray vertices;
    entity->subObjectIds(vertices);
    for (int i = 0; i < vertices.length(); ++i) {
        AcDbStub* vs = vertices[i].stub();
        if (vs->erased || !vs->object) continue;
        filer.writeString(0, "VERTEX");
        filer.writeHandle(5, vs->handle);
        if (m_version != AcDbDxfFiler::kR12) filer.writeHandle(330, stub->handle);
        vs->object->dxfOutFields(&filer);
        flush();
    }
    if (stub->trailerHandle.isNull()) stub->trailerHandle = AcDbHandle(m_impl.handseed++);
    filer.writeString(0, "SEQEND");
    filer.writeHandle(5, stub->trailerHandle);
    if (m_version != AcDbDxfFiler::kR12) filer.writeHandle(330, stub->handle);
    filer.writeSubclass("AcDbEntity");
    ACHAR* layer = entity->layer();
    filer.writeText(8, layer);
    acutDelString(layer);
    flush();
}

void Writer::entities() {
    for (const AcDbObjectId& space : {m_impl.modelSpace, m_impl.paperSpace}) {
        if (space.isNull() || !space.stub()->object) continue;
        const auto* record = static_cast<const AcDbBlockTableRecord*>(space.stub()->object.get());
        for (const AcDbObjectId& id : record->entityIds()) {
            AcDbStub* stub = id.stub();
            if (!stub->erased && stub->object) entity(stub);
        }
    }
}

void Writer::newDrawing() {
    // A drawing that was never read from a file: header, layers, entities.
    AcDbDxfFiler filer(m_out, m_version);
    filer.writeString(0, "SECTION");
    filer.writeString(2, "HEADER");
    filer.writeString(9, "$ACADVER");
    filer.writeString(1, acdbDxfVersionName(m_version));
    filer.writeString(0, "ENDSEC");
    filer.writeString(0, "SECTION");
    filer.writeString(2, "TABLES");
    filer.writeString(0, "TABLE");
    filer.writeString(2, "LAYER");
    if (m_version != AcDbDxfFiler::kR12) {
        filer.writeHandle(5, m_impl.layerTable.handle());
        filer.writeHandle(330, AcDbHandle());
        filer.writeSubclass("AcDbSymbolTable");
    }
    filer.writeInt(70, 1);
    layerRecords();
    filer.writeString(0, "ENDTAB");
    filer.writeString(0, "ENDSEC");
    filer.writeString(0, "SECTION");
    filer.writeString(2, "ENTITIES");
    entities();
    filer.writeString(0, "ENDSEC");
    filer.writeString(0, "EOF");
}

bool Writer::write() {
    DxfSource* src = m_impl.dxf.get();
    if (!src) {
        newDrawing();
        flush(true);
        return !m_failed;
    }
    AcDbDxfFiler filer(m_out, m_version);
    for (const DxfSource::Segment& segment : src->segments) {
        switch (segment.part) {
        case DxfSource::Part::Raw: {
            // A file without entities gets its section just before EOF.
            const std::string_view tail(src->bytes.data() + segment.range.begin,
                                        segment.range.end - segment.range.begin);
            if (!src->hasEntities && &segment == &src->segments.back() &&
                tail.find("EOF") != std::string_view::npos) {
                filer.writeString(0, "SECTION");
                filer.writeString(2, "ENTITIES");
                entities();
                filer.writeString(0, "ENDSEC");
                flush();
            }
            raw(segment.range);
            break;
        }
        case DxfSource::Part::Header:
            header(segment.range);
            break;
        case DxfSource::Part::LayerRecords:
            layerRecords();
            break;
        case DxfSource::Part::Entities:
            filer.writeString(0, "SECTION");
            filer.writeString(2, "ENTITIES");
            entities();
            filer.writeString(0, "ENDSEC");
            break;
        }
    }
    flush(true);
    return !m_failed;
}

} // namespace

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName) {
    const std::string path = kvwin32::ToUtf8(fileName ? fileName : L"");
    const std::string temp = path + ".kvtmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_impl->lastDxfError = kvwin32::FromUtf8(path + ": cannot write the file: " + std::strerror(errno));
        return Acad::eFileAccessErr;
    }
    Writer writer(*m_impl, fd);
    bool ok = writer.write();
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        const std::string why = writer.refusal().empty()
                                    ? std::string("cannot write the file: ") + std::strerror(error)
                                    : "not saved: " + writer.refusal();
        m_impl->lastDxfError = kvwin32::FromUtf8(path + ": " + why);
        return Acad::eFileAccessErr;
    }
    return Acad::eOk;
}
