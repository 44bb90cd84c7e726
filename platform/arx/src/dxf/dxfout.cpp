// Writing ASCII DXF: what the drawing models is written from its objects,
// everything else back as it was read. The file replaces the target whole
// or not at all (kvwin32::FileReplacement).
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "dbproxy.h"
#include "../db/dxfregistry.h"
#include "dxfsource.h"
#include "kvfiles.h"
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

struct Group {
    int code;
    std::string_view value; // as in the file, line end removed
};

// The groups of a stretch of a file the reader accepted already.
void groupsOf(std::string_view text, std::vector<Group>& out) {
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e1 = text.find('\n', pos);
        if (e1 == std::string_view::npos) break;
        size_t e2 = text.find('\n', e1 + 1);
        if (e2 == std::string_view::npos) e2 = text.size();
        const std::string_view code = trimmed(text.substr(pos, e1 - pos));
        std::string_view value = text.substr(e1 + 1, e2 - e1 - 1);
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        out.push_back({static_cast<int>(AcDbDxfFiler::toInt(code)), value});
        pos = e2 + 1;
    }
}

bool isZero(const Group& group, std::string_view value) {
    return group.code == 0 && trimmed(group.value) == value;
}

// Where the groups of an R12 entity go in R2010: after AcDbEntity the
// entity's own subclass; a second subclass takes the codes `second` names.
struct Upgrade {
    const char* type;
    const char* subclass;
    const char* subclass2 = nullptr;
    int second[5] = {}; // 0 ends the list: group 0 never reaches a subclass
};

const Upgrade kUpgrades[] = {
    {"LINE", "AcDbLine"},
    {"POINT", "AcDbPoint"},
    {"CIRCLE", "AcDbCircle"},
    {"ARC", "AcDbCircle", "AcDbArc", {50, 51}},
    {"TRACE", "AcDbTrace"},
    {"SOLID", "AcDbTrace"},
    {"3DFACE", "AcDbFace"},
    {"SHAPE", "AcDbShape"},
    {"TEXT", "AcDbText", "AcDbText", {73}},
    {"ATTDEF", "AcDbText", "AcDbAttributeDefinition", {3, 2, 70, 73, 74}},
    {"ATTRIB", "AcDbText", "AcDbAttribute", {2, 70, 73, 74}},
    {"INSERT", "AcDbBlockReference"},
    {"VIEWPORT", "AcDbViewport"},
    // Kinds R12 lacks, which a file claiming R12 may still hold: one
    // subclass each takes all their groups.
    {"ELLIPSE", "AcDbEllipse"},
    {"SPLINE", "AcDbSpline"},
    {"LWPOLYLINE", "AcDbPolyline"},
    {"RAY", "AcDbRay"},
    {"XLINE", "AcDbXline"},
    {"SEQEND", nullptr},
};

bool isCommonEntityCode(int code) {
    return code == 8 || code == 6 || code == 62 || code == 67;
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
    std::vector<Group> m_record;                              // groups of the record being upgraded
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
    if (!m_upgrade && !layer->isModified() && !stub->source.empty()) {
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
        if (m_upgrade) {
            std::vector<Group> groups;
            groupsOf(m_impl.dxf->bytes.substr(stub->source.begin, stub->source.end - stub->source.begin),
                     groups);
            upgradedRecords(groups.data(), groups.data() + groups.size(), stub->handle,
                            entity->ownerId().handle());
            flush();
            return;
        }
        raw(stub->source);
        return;
    }
    const AcDbDxfKind* kind = AcDbDxfKind::find(entity->isA());
    if (!kind) return;
    AcDbDxfFiler filer(m_out, m_version, this);
    const bool sequence = std::string_view(kind->dxfName) == "POLYLINE";
    const AcDbHandle ownerHandle = entity->ownerId().handle();
    filer.writeString(0, kind->dxfName);
    filer.writeHandle(5, stub->handle);
    if (m_version != AcDbDxfFiler::kR12) filer.writeHandle(330, ownerHandle);
    if (!fields(*entity, filer, kind->dxfName, stub->handle)) return;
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
        if (!fields(*vs->object, filer, "VERTEX", vs->handle)) return;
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

bool Writer::fields(const AcDbObject& object, AcDbDxfFiler& filer, const char* type, AcDbHandle handle) {
    const Acad::ErrorStatus es = object.dxfOutFields(&filer);
    if (es == Acad::eOk) return true;
    // A drawing saved without an entity it holds would lose it for good.
    wchar_t text[20];
    handle.getIntoAsciiBuffer(text, 20);
    m_refusal = std::string("the ") + type + " " + kvwin32::ToUtf8(text) + " cannot be written: " +
                (filer.error().empty() ? "error status " + std::to_string(es) : filer.error());
    m_failed = true;
    return false;
}

void Writer::entities() {
    for (const AcDbObjectId& space : {m_impl.modelSpace, m_impl.paperSpace}) {
        if (space.isNull() || !space.stub()->object) continue;
        const auto* record = static_cast<const AcDbBlockTableRecord*>(space.stub()->object.get());
        for (const AcDbObjectId& id : record->entityIds()) {
            AcDbStub* stub = id.stub();
            if (m_failed) return;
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

void Writer::emit(int code, std::string_view value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, code);
    m_out.append(buffer, result.ptr);
    m_out += '\n';
    // R12 text is ANSI_1252; R2010 text is UTF-8.
    for (const char ch : value) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            m_out += ch;
        } else {
            m_out += static_cast<char>(0xC0 | (c >> 6));
            m_out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    m_out += '\n';
}

void Writer::emitHandle(int code, AcDbHandle handle) {
    AcDbDxfFiler(m_out, m_version).writeHandle(code, handle);
}

AcDbHandle Writer::handleOrFresh(const Group* first, const Group* last) {
    for (const Group* g = first; g != last; ++g)
        if (g->code == 5 && !trimmed(g->value).empty())
            return AcDbHandle(kvwin32::FromUtf8(std::string(trimmed(g->value))).c_str());
    return fresh();
}

bool Writer::upgradedRecord(const Group* first, const Group* last, AcDbHandle handle, AcDbHandle owner) {
    const std::string_view type = trimmed(first->value);
    long flags = 0;
    for (const Group* g = first + 1; g != last; ++g)
        if (g->code == 70) flags = AcDbDxfFiler::toInt(trimmed(g->value));
    const char* subclass = nullptr;
    const char* subclass2 = nullptr;
    const char* subclass3 = nullptr; // empty, after the second
    const int* second = nullptr;
    size_t secondCount = 0;
    bool allSecond = false;
    bool known = false;
    static const int dimensionCodes[] = {13, 23, 33, 14, 24, 34, 15, 25, 35, 16, 26, 36, 40, 50, 52};
    if (type == "POLYLINE") {
        known = true;
        subclass = flags & 64   ? "AcDbPolyFaceMesh"
                   : flags & 16 ? "AcDbPolygonMesh"
                   : flags & 8  ? "AcDb3dPolyline"
                                : "AcDb2dPolyline";
    } else if (type == "VERTEX") {
        known = true;
        subclass = "AcDbVertex";
        allSecond = true;
        subclass2 = (flags & 128) && !(flags & 64) ? "AcDbFaceRecord"
                    : (flags & 128)                ? "AcDbPolyFaceMeshVertex"
                    : (flags & 64)                 ? "AcDbPolygonMeshVertex"
                    : (flags & 32)                 ? "AcDb3dPolylineVertex"
                                                   : "AcDb2dVertex";
    } else if (type == "DIMENSION") {
        known = true;
        subclass = "AcDbDimension";
        second = dimensionCodes;
        secondCount = sizeof dimensionCodes / sizeof *dimensionCodes;
        switch (flags & 7) {
        case 0:
            subclass2 = "AcDbAlignedDimension";
            subclass3 = "AcDbRotatedDimension";
            break;
        case 1:
            subclass2 = "AcDbAlignedDimension";
            break;
        case 2:
            subclass2 = "AcDb2LineAngularDimension";
            break;
        case 3:
            subclass2 = "AcDbDiametricDimension";
            break;
        case 4:
            subclass2 = "AcDbRadialDimension";
            break;
        case 5:
            subclass2 = "AcDb3PointAngularDimension";
            break;
        default:
            subclass2 = "AcDbOrdinateDimension";
            break;
        }
    } else {
        for (const Upgrade& u : kUpgrades) {
            if (type != u.type) continue;
            known = true;
            subclass = u.subclass;
            subclass2 = u.subclass2;
            second = u.second;
            secondCount = sizeof u.second / sizeof *u.second;
            break;
        }
    }
    if (!known) {
        m_refusal = "the drawing was read from R12 (AC1009) and holds " + std::string(type) +
                    " entities, which this host cannot bring up to R2010";
        m_failed = true;
        return false;
    }
    auto inSecond = [&](int code) {
        if (allSecond) return true;
        for (size_t k = 0; k < secondCount; ++k)
            if (second[k] == code) return true;
        return false;
    };
    emit(0, type);
    emitHandle(5, handle);
    emitHandle(330, owner);
    emit(100, "AcDbEntity");
    for (const Group* g = first + 1; g != last; ++g)
        if (isCommonEntityCode(g->code)) emit(g->code, g->value);
    const auto body = [&](bool wantSecond) {
        for (const Group* g = first + 1; g != last; ++g) {
            if (g->code == 5 || isCommonEntityCode(g->code) || g->code >= 1000) continue;
            if (inSecond(g->code) == wantSecond) emit(g->code, g->value);
        }
    };
    if (subclass) {
        emit(100, subclass);
        body(false);
        if (type == "VIEWPORT") viewportView(first + 1, last);
    }
    if (subclass2) {
        emit(100, subclass2);
        body(true);
    }
    if (subclass3) emit(100, subclass3);
    for (const Group* g = first + 1; g != last; ++g)
        if (g->code >= 1000) emit(g->code, g->value);
    return true;
}

void Writer::viewportView(const Group* first, const Group* last) {
    // R12 keeps the view of a viewport in its ACAD MVIEW extended data; R2010
    // has groups for it. The extended data stays as well.
    const Group* g = first;
    while (g != last && !(g->code == 1001 && trimmed(g->value) == "ACAD"))
        ++g;
    if (g == last || ++g == last || g->code != 1000 || trimmed(g->value) != "MVIEW") return;
    std::vector<const Group*> values; // the view's groups after the opening brace, in order
    for (++g; g != last && g->code != 1001; ++g)
        if (g->code != 1002) values.push_back(g);
    // version, target (3), direction (3), twist, height, centre x, centre y,
    // lens, front clip, back clip, view mode, circle zoom, fast zoom, UCS
    // icon, snap, grid, snap style, snap isopair, snap angle, snap base x, y,
    // snap spacing x, y, grid spacing x, y
    static const int expected[] = {1070, 1010, 1020, 1030, 1010, 1020, 1030, 1040, 1040, 1040,
                                   1040, 1040, 1040, 1040, 1070, 1070, 1070, 1070, 1070, 1070,
                                   1070, 1070, 1040, 1040, 1040, 1040, 1040, 1040, 1040};
    constexpr size_t count = sizeof expected / sizeof *expected;
    if (values.size() < count) return;
    for (size_t k = 0; k < count; ++k)
        if (values[k]->code != expected[k]) return;
    auto put = [&](int code, size_t k) { emit(code, trimmed(values[k]->value)); };
    put(12, 9);
    put(22, 10);
    put(13, 23);
    put(23, 24);
    put(14, 25);
    put(24, 26);
    put(15, 27);
    put(25, 28);
    put(16, 4);
    put(26, 5);
    put(36, 6);
    put(17, 1);
    put(27, 2);
    put(37, 3);
    put(42, 11);
    put(43, 12);
    put(44, 13);
    put(45, 8);
    put(50, 22);
    put(51, 7);
    put(72, 15);
}

bool Writer::upgradedRecords(const Group* first, const Group* last, AcDbHandle handle, AcDbHandle owner) {
    // Vertices, attributes and SEQEND belong to the entity before them.
    AcDbHandle main;
    for (const Group* r = first; r != last;) {
        const Group* end = r + 1;
        while (end != last && end->code != 0)
            ++end;
        if (r->code == 0) {
            const bool follower = isZero(*r, "VERTEX") || isZero(*r, "ATTRIB") || isZero(*r, "SEQEND");
            const AcDbHandle h = r == first && !handle.isNull() ? handle : handleOrFresh(r + 1, end);
            if (!upgradedRecord(r, end, h, follower && !main.isNull() ? main : owner)) return false;
            if (!follower) main = h;
        }
        r = end;
    }
    return true;
}

void Writer::upgradedHeader(const std::vector<Group>& groups, size_t begin, size_t end) {
    emit(0, "SECTION");
    emit(2, "HEADER");
    std::string_view name;
    bool sawSeed = false;
    bool sawVersion = false;
    for (size_t i = begin; i < end; ++i) {
        const Group& g = groups[i];
        if (g.code == 9) name = trimmed(g.value);
        // R2010 knows no $HANDLING: every object has a handle.
        if (name == "$HANDLING") continue;
        if (name == "$ACADVER" && g.code == 1) {
            emit(1, acdbDxfVersionName(m_version));
            sawVersion = true;
        } else if (name == "$HANDSEED" && g.code == 5) {
            emitHandle(5, AcDbHandle(m_seed));
            sawSeed = true;
        } else if (name == "$DWGCODEPAGE" && g.code == 3) {
            emit(3, "ANSI_1252");
        } else {
            emit(g.code, g.value);
        }
    }
    if (!sawVersion) {
        emit(9, "$ACADVER");
        emit(1, acdbDxfVersionName(m_version));
    }
    if (!sawSeed) {
        emit(9, "$HANDSEED");
        emitHandle(5, AcDbHandle(m_seed));
    }
    emit(0, "ENDSEC");
    flush();
}

void Writer::upgradedTables(const std::vector<Group>& groups, size_t begin, size_t end) {
    static const std::pair<const char*, const char*> recordClasses[] = {
        {"VPORT", "AcDbViewportTableRecord"},   {"LTYPE", "AcDbLinetypeTableRecord"},
        {"STYLE", "AcDbTextStyleTableRecord"},  {"VIEW", "AcDbViewTableRecord"},
        {"UCS", "AcDbUCSTableRecord"},          {"APPID", "AcDbRegAppTableRecord"},
        {"DIMSTYLE", "AcDbDimStyleTableRecord"}};
    emit(0, "SECTION");
    emit(2, "TABLES");
    auto tableHead = [&](std::string_view name, AcDbHandle handle, long count) {
        emit(0, "TABLE");
        emit(2, name);
        emitHandle(5, handle);
        emitHandle(330, AcDbHandle());
        emit(100, "AcDbSymbolTable");
        AcDbDxfFiler(m_out, m_version).writeInt(70, count);
    };
    auto recordHead = [&](std::string_view type, AcDbHandle handle, AcDbHandle table, const char* subclass) {
        emit(0, type);
        emitHandle(type == "DIMSTYLE" ? 105 : 5, handle);
        emitHandle(330, table);
        emit(100, "AcDbSymbolTableRecord");
        emit(100, subclass);
    };
    bool sawLayers = false;
    for (size_t i = begin; i < end;) {
        if (!isZero(groups[i], "TABLE")) {
            ++i;
            continue;
        }
        size_t r = i + 1;
        std::string_view name;
        long count = 0;
        for (; r < end && groups[r].code != 0; ++r) {
            if (groups[r].code == 2) name = trimmed(groups[r].value);
            if (groups[r].code == 70) count = AcDbDxfFiler::toInt(trimmed(groups[r].value));
        }
        size_t endTab = r;
        while (endTab < end && !isZero(groups[endTab], "ENDTAB"))
            ++endTab;
        i = endTab + 1;
        if (name == "LAYER") {
            sawLayers = true;
            tableHead(name, m_impl.layerTable.handle(), count);
            layerRecords();
            emit(0, "ENDTAB");
            continue;
        }
        const char* subclass = nullptr;
        for (const auto& rc : recordClasses)
            if (name == rc.first) subclass = rc.second;
        if (!subclass) {
            m_refusal = "the drawing was read from R12 (AC1009) and holds a " + std::string(name) +
                        " table, which this host cannot bring up to R2010";
            m_failed = true;
            return;
        }
        const AcDbHandle table = name == "LTYPE" ? m_impl.linetypeTable.handle() : fresh();
        tableHead(name, table, count);
        if (name == "LTYPE") {
            // R2010 wants the two linetypes R12 had implicitly.
            for (const char* implicit : {"ByBlock", "ByLayer"}) {
                bool present = false;
                for (size_t g = r; g < endTab; ++g)
                    if (groups[g].code == 2 &&
                        acdbNamesEqual(kvwin32::FromUtf8(std::string(trimmed(groups[g].value))),
                                       kvwin32::FromUtf8(implicit)))
                        present = true;
                if (present) continue;
                recordHead("LTYPE", fresh(), table, subclass);
                emit(2, implicit);
                emit(70, "0");
                emit(3, "");
                emit(72, "65");
                emit(73, "0");
                emit(40, "0.0");
            }
        }
        while (r < endTab) {
            size_t recordEnd = r + 1;
            while (recordEnd < endTab && groups[recordEnd].code != 0)
                ++recordEnd;
            AcDbHandle handle;
            for (size_t g = r + 1; g < recordEnd; ++g)
                if (groups[g].code == 5 || groups[g].code == 105)
                    handle = AcDbHandle(kvwin32::FromUtf8(std::string(trimmed(groups[g].value))).c_str());
            recordHead(trimmed(groups[r].value), handle.isNull() ? fresh() : handle, table, subclass);
            for (size_t g = r + 1; g < recordEnd; ++g)
                if (groups[g].code != 5 && groups[g].code != 105) emit(groups[g].code, groups[g].value);
            r = recordEnd;
        }
        emit(0, "ENDTAB");
        flush();
    }
    if (!sawLayers) {
        tableHead("LAYER", m_impl.layerTable.handle(), 1);
        layerRecords();
        emit(0, "ENDTAB");
    }
    tableHead("BLOCK_RECORD", m_blockRecordTable, static_cast<long>(m_blocks.size()));
    for (const auto& block : m_blocks) {
        recordHead("BLOCK_RECORD", block.second, m_blockRecordTable, "AcDbBlockTableRecord");
        emit(2, block.first);
        if (block.second == m_modelRecord) emitHandle(340, m_modelLayout);
        if (block.second == m_paperRecord) emitHandle(340, m_paperLayout);
    }
    emit(0, "ENDTAB");
    emit(0, "ENDSEC");
    flush();
}

void Writer::upgradedBlocks(const std::vector<Group>& groups, size_t begin, size_t end) {
    emit(0, "SECTION");
    emit(2, "BLOCKS");
    auto blockEnds = [&](AcDbHandle record, std::string_view name, std::string_view layer, bool paper,
                         const Group* first, const Group* last, AcDbHandle handle) {
        emit(0, "BLOCK");
        emitHandle(5, handle);
        emitHandle(330, record);
        emit(100, "AcDbEntity");
        if (paper) emit(67, "1");
        emit(8, layer);
        emit(100, "AcDbBlockBegin");
        emit(2, name);
        bool sawFlags = false, sawBase = false;
        for (const Group* g = first; g != last; ++g) {
            if (g->code == 5 || g->code == 8 || g->code == 67) continue;
            if (g->code == 2 || g->code == 3) {
                if (g->code == 3) emit(3, name);
                continue;
            }
            sawFlags |= g->code == 70;
            sawBase |= g->code == 10;
            emit(g->code, g->value);
        }
        if (!sawFlags) emit(70, "0");
        if (!sawBase) {
            emit(10, "0.0");
            emit(20, "0.0");
            emit(30, "0.0");
        }
    };
    auto blockEnd = [&](AcDbHandle record, std::string_view layer, bool paper, AcDbHandle handle) {
        emit(0, "ENDBLK");
        emitHandle(5, handle);
        emitHandle(330, record);
        emit(100, "AcDbEntity");
        if (paper) emit(67, "1");
        emit(8, layer);
        emit(100, "AcDbBlockEnd");
    };
    bool sawModel = false, sawPaper = false;
    size_t index = 0; // into m_blocks, which lists the blocks in file order
    for (size_t i = begin; i < end;) {
        if (!isZero(groups[i], "BLOCK")) {
            ++i;
            continue;
        }
        size_t headEnd = i + 1;
        while (headEnd < end && groups[headEnd].code != 0)
            ++headEnd;
        size_t endBlk = headEnd;
        while (endBlk < end && !isZero(groups[endBlk], "ENDBLK"))
            ++endBlk;
        size_t after = endBlk + 1;
        while (after < end && groups[after].code != 0)
            ++after;
        std::string_view layer = "0";
        for (size_t g = i + 1; g < headEnd; ++g)
            if (groups[g].code == 8) layer = groups[g].value;
        const auto& block = m_blocks[index++];
        const bool paper = block.second == m_paperRecord;
        sawModel |= block.second == m_modelRecord;
        sawPaper |= paper;
        blockEnds(block.second, block.first, layer, paper, groups.data() + i + 1, groups.data() + headEnd,
                  handleOrFresh(groups.data() + i + 1, groups.data() + headEnd));
        if (!upgradedRecords(groups.data() + headEnd, groups.data() + endBlk, AcDbHandle(), block.second))
            return;
        blockEnd(block.second, layer, paper,
                 handleOrFresh(groups.data() + std::min(endBlk + 1, end), groups.data() + after));
        flush();
        i = after;
    }
    if (!sawModel) {
        blockEnds(m_modelRecord, "*Model_Space", "0", false, nullptr, nullptr, fresh());
        blockEnd(m_modelRecord, "0", false, fresh());
    }
    if (!sawPaper) {
        blockEnds(m_paperRecord, "*Paper_Space", "0", true, nullptr, nullptr, fresh());
        blockEnd(m_paperRecord, "0", true, fresh());
    }
    emit(0, "ENDSEC");
    flush();
}

void Writer::upgradedObjects() {
    AcDbDxfFiler filer(m_out, m_version);
    emit(0, "SECTION");
    emit(2, "OBJECTS");
    auto dictionary = [&](AcDbHandle handle, AcDbHandle owner,
                          std::initializer_list<std::pair<const char*, AcDbHandle>> entries) {
        emit(0, "DICTIONARY");
        emitHandle(5, handle);
        emitHandle(330, owner);
        emit(100, "AcDbDictionary");
        emit(281, "1");
        for (const auto& entry : entries) {
            emit(3, entry.first);
            emitHandle(350, entry.second);
        }
    };
    dictionary(m_root, AcDbHandle(), {{"ACAD_GROUP", m_groups}, {"ACAD_LAYOUT", m_layouts}});
    dictionary(m_groups, m_root, {});
    dictionary(m_layouts, m_root, {{"Layout1", m_paperLayout}, {"Model", m_modelLayout}});
    auto layout = [&](AcDbHandle handle, const char* name, int tab, AcDbHandle record) {
        emit(0, "LAYOUT");
        emitHandle(5, handle);
        emitHandle(330, m_layouts);
        emit(100, "AcDbPlotSettings");
        emit(1, "");
        emit(4, "");
        emit(6, "");
        for (int code = 40; code <= 49; ++code)
            filer.writeDouble(code, 0.0);
        filer.writeDouble(140, 0.0);
        filer.writeDouble(141, 0.0);
        filer.writeDouble(142, 1.0);
        filer.writeDouble(143, 1.0);
        filer.writeInt(70, tab == 0 ? 1024 : 0);
        filer.writeInt(72, 0);
        filer.writeInt(73, 0);
        filer.writeInt(74, 5);
        emit(7, "");
        filer.writeInt(75, 16);
        filer.writeDouble(147, 1.0);
        filer.writeDouble(148, 0.0);
        filer.writeDouble(149, 0.0);
        emit(100, "AcDbLayout");
        emit(1, name);
        filer.writeInt(70, 1);
        filer.writeInt(71, tab);
        for (int code : {10, 20, 11, 21, 12, 22, 32, 14, 24, 34, 15, 25, 35})
            filer.writeDouble(code, code == 11 ? 12.0 : code == 21 ? 9.0 : 0.0);
        filer.writeDouble(146, 0.0);
        for (int code : {13, 23, 33, 16, 26, 36, 17, 27, 37})
            filer.writeDouble(code, code == 16 || code == 27 ? 1.0 : 0.0);
        filer.writeInt(76, 0);
        emitHandle(330, record);
    };
    layout(m_modelLayout, "Model", 0, m_modelRecord);
    layout(m_paperLayout, "Layout1", 1, m_paperRecord);
    emit(0, "ENDSEC");
    flush();
}

bool Writer::writeUpgraded() {
    const std::string_view bytes = m_impl.dxf->bytes;
    std::vector<Group> groups;
    groupsOf(bytes, groups);
    // Every record written may need a fresh handle; the seed is written in
    // the header, before they are handed out, so a range is set aside.
    size_t records = 0;
    for (const Group& g : groups)
        records += g.code == 0;
    m_nextFresh = m_impl.handseed;
    m_impl.handseed += records + 16;
    m_seed = m_impl.handseed + records + 16; // above the SEQENDs written anew
    m_root = fresh();
    m_groups = fresh();
    m_layouts = fresh();
    m_modelLayout = fresh();
    m_paperLayout = fresh();
    m_blockRecordTable = m_impl.blockTable.handle();
    m_modelRecord = m_impl.modelSpace.handle();
    m_paperRecord = m_impl.paperSpace.handle();

    struct Range {
        size_t begin = 0, end = 0;
        bool found = false;
    } header, tables, blocks;
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        if (!isZero(groups[i], "SECTION") || groups[i + 1].code != 2) continue;
        const std::string_view name = trimmed(groups[i + 1].value);
        size_t end = i + 2;
        while (end < groups.size() && !isZero(groups[end], "ENDSEC"))
            ++end;
        Range* range = name == "HEADER"   ? &header
                       : name == "TABLES" ? &tables
                       : name == "BLOCKS" ? &blocks
                                          : nullptr;
        if (range) *range = {i + 2, end, true};
        i = end;
    }
    // Block records: R12 names the two spaces $MODEL_SPACE and $PAPER_SPACE.
    bool sawModel = false, sawPaper = false;
    for (size_t i = blocks.begin; i < blocks.end; ++i) {
        if (!isZero(groups[i], "BLOCK")) continue;
        std::string name;
        for (size_t g = i + 1; g < blocks.end && groups[g].code != 0; ++g)
            if (groups[g].code == 2) name = std::string(trimmed(groups[g].value));
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "$MODEL_SPACE" || upper == "*MODEL_SPACE") {
            m_blocks.emplace_back("*Model_Space", m_modelRecord);
            sawModel = true;
        } else if (upper == "$PAPER_SPACE" || upper == "*PAPER_SPACE") {
            m_blocks.emplace_back("*Paper_Space", m_paperRecord);
            sawPaper = true;
        } else {
            m_blocks.emplace_back(name, fresh());
        }
    }
    if (!sawModel) m_blocks.emplace_back("*Model_Space", m_modelRecord);
    if (!sawPaper) m_blocks.emplace_back("*Paper_Space", m_paperRecord);

    upgradedHeader(groups, header.begin, header.end);
    emit(0, "SECTION");
    emit(2, "CLASSES");
    emit(0, "ENDSEC");
    upgradedTables(groups, tables.begin, tables.end);
    if (!m_failed) upgradedBlocks(groups, blocks.begin, blocks.end);
    if (!m_failed) {
        emit(0, "SECTION");
        emit(2, "ENTITIES");
        entities();
        emit(0, "ENDSEC");
    }
    if (!m_failed) upgradedObjects();
    emit(0, "EOF");
    flush(true);
    m_impl.handseed = m_seed;
    return !m_failed;
}

bool Writer::write() {
    DxfSource* src = m_impl.dxf.get();
    if (m_upgrade) return writeUpgraded();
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
    kvwin32::FileReplacement file;
    std::string error;
    if (!file.begin(path, error)) {
        m_impl->lastDxfError = kvwin32::FromUtf8(error);
        return Acad::eFileAccessErr;
    }
    Writer writer(*m_impl, file.fd());
    if (!writer.write()) {
        file.discard();
        const std::string why = !writer.refusal().empty() ? "not saved: " + writer.refusal()
                                                          : std::string("cannot write the file: ") +
                                                                std::strerror(writer.writeError());
        m_impl->lastDxfError = kvwin32::FromUtf8(path + ": " + why);
        return Acad::eFileAccessErr;
    }
    if (!file.commit(error)) {
        m_impl->lastDxfError = kvwin32::FromUtf8(error);
        return Acad::eFileAccessErr;
    }
    return Acad::eOk;
}
