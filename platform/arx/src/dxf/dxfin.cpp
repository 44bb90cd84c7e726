// Reading ASCII DXF: a tokenizer that turns the file into group-code/value
// tags, then a builder that makes the objects the drawing models and keeps
// every other part of the file as it was read.
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dbproxy.h"
#include "../db/dxfregistry.h"
#include "dxfsource.h"
#include "kvtoolkit/parallel.h"
#include "utf8.h"

namespace {

using Version = AcDbDxfFiler::Version;

struct DxfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text.substr(0, 40))
        out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (text.size() > 40) out += "...";
    return out + "'";
}

std::string atLine(size_t line) {
    return "line " + std::to_string(line) + ": ";
}

std::string_view trimmed(std::string_view v) {
    return AcDbDxfFiler::trimmed(v);
}

bool parseCode(std::string_view text, int& code) {
    text = trimmed(text);
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    code = negative ? -value : value;
    return true;
}

// The file's groups in one flat array. The file is cut into parts at line
// ends; counting the lines of each part first tells every part where its
// groups go, so the parts are read in parallel straight into place.
class Tags {
  public:
    size_t size() const { return m_count; }
    const AcDbDxfTag& operator[](size_t i) const { return m_tags[i]; }
    AcDbDxfTag* data() { return m_tags.data(); }

    void read(std::string_view bytes);

  private:
    kvt::PageArray<AcDbDxfTag> m_tags;
    size_t m_count = 0;
};

size_t nextLine(std::string_view bytes, size_t at) {
    if (at >= bytes.size()) return bytes.size();
    const void* nl = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    return nl ? static_cast<size_t>(static_cast<const char*>(nl) - bytes.data()) + 1 : bytes.size();
}

void Tags::read(std::string_view bytes) {
    static const char binarySentinel[] = "AutoCAD Binary DXF";
    if (bytes.substr(0, sizeof binarySentinel - 1) == binarySentinel)
        throw DxfError("it is a binary DXF file; this host reads ASCII DXF only");
    if (bytes.empty()) throw DxfError("the file is empty, expected an ASCII DXF drawing");
    const size_t n = bytes.size();
    const unsigned parts = kvt::rangesFor(n, size_t(1) << 20);
    struct Part {
        size_t begin, end; // bytes, at line starts
        size_t line;       // 0-based index of the part's first line
        size_t badLine;    // the first line that is not a group code (0: none)
    };
    std::vector<Part> part(parts);
    for (unsigned k = 0; k < parts; ++k)
        part[k].begin = k == 0 ? 0 : std::max(part[k - 1].begin, nextLine(bytes, n * k / parts));
    for (unsigned k = 0; k < parts; ++k)
        part[k].end = k + 1 < parts ? part[k + 1].begin : n;
    kvt::forEachRange(parts, parts, [&](size_t, size_t, unsigned k) {
        size_t lines = 0;
        const char* p = bytes.data() + part[k].begin;
        const char* const end = bytes.data() + part[k].end;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) !=
               nullptr) {
            ++lines;
            ++p;
        }
        part[k].line = lines;
    });
    size_t lines = 0;
    for (Part& p : part) {
        const size_t count = p.line;
        p.line = lines;
        lines += count;
    }
    if (bytes.back() != '\n') ++lines;
    // A last group code without its value: a blank line is let pass, anything
    // else means the file was cut short or is not DXF.
    size_t lastLine = 0; // 1-based, when the last line is a group code alone
    std::string_view lastText;
    if (lines % 2 == 1) {
        const size_t nl = bytes.back() == '\n' ? (n >= 2 ? bytes.rfind('\n', n - 2) : std::string_view::npos)
                                               : bytes.rfind('\n');
        lastText = bytes.substr(nl == std::string_view::npos ? 0 : nl + 1);
        if (!lastText.empty() && lastText.back() == '\n') lastText.remove_suffix(1);
        if (!trimmed(lastText).empty()) lastLine = lines;
    }
    m_count = lines / 2;
    m_tags.resize(m_count);
    kvt::forEachRange(parts, parts, [&](size_t, size_t, unsigned k) {
        part[k].badLine = 0;
        size_t line = part[k].line;
        size_t pos = part[k].begin;
        if (line % 2 == 1) { // the part begins with the value of a group read by the part before
            pos = nextLine(bytes, pos);
            ++line;
        }
        while (pos < part[k].end && line / 2 < m_count) {
            const size_t valueStart = nextLine(bytes, pos);
            AcDbDxfTag& tag = m_tags[line / 2];
            if (!parseCode(bytes.substr(pos, valueStart - pos - 1), tag.code)) {
                part[k].badLine = line + 1;
                return;
            }
            const size_t valueEnd = nextLine(bytes, valueStart);
            size_t length = valueEnd - valueStart;
            if (length && bytes[valueStart + length - 1] == '\n') --length;
            if (length && bytes[valueStart + length - 1] == '\r') --length;
            tag.value = bytes.substr(valueStart, length);
            pos = valueEnd;
            line += 2;
        }
    });
    size_t badLine = 0;
    for (const Part& p : part)
        if (p.badLine) {
            badLine = p.badLine;
            break;
        }
    std::string_view text;
    int lastCode = 0;
    if (badLine) {
        // The line is found again from the group read before it.
        const size_t tag = (badLine - 1) / 2;
        const size_t at =
            tag == 0 ? 0 : nextLine(bytes, static_cast<size_t>(m_tags[tag - 1].value.data() - bytes.data()));
        text = bytes.substr(at, nextLine(bytes, at) - at);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    } else if (lastLine) {
        if (!parseCode(lastText, lastCode)) {
            badLine = lastLine;
            text = lastText;
        } else {
            throw DxfError(atLine(lastLine) + "group code " + std::to_string(lastCode) +
                           " has no value: the file is truncated");
        }
    }
    if (badLine) {
        if (badLine <= 2)
            throw DxfError("not a DXF file: " + atLine(badLine) + "expected a group code, found " +
                           quoted(text));
        throw DxfError(atLine(badLine) + "expected a group code, found " + quoted(text));
    }
}

bool isZero(const AcDbDxfTag& tag, std::string_view value) {
    return tag.code == 0 && trimmed(tag.value) == value;
}

class Builder {
  public:
    Builder(AcDbDatabase::Impl& impl, Tags& tags, AcDbDatabase::Impl::DxfSource& source)
        : m_impl(impl), m_tags(tags), m_src(source) {}

    void build();

  private:
    using Segment = AcDbDatabase::Impl::DxfSource::Segment;
    using Part = AcDbDatabase::Impl::DxfSource::Part;

    // Where the group-code line of group i begins: after the line end before it.
    size_t offsetOf(size_t i) const {
        if (i >= m_tags.size()) return m_src.bytes.size();
        const char* const first = m_src.bytes.data();
        const char* p = m_tags[i].value.data() - 1; // the code line's '\n'
        while (p > first && p[-1] != '\n')
            --p;
        return static_cast<size_t>(p - first);
    }
    static size_t lineOf(size_t i) { return 2 * i + 1; }
    size_t nextZero(size_t i) const {
        while (i < m_tags.size() && m_tags[i].code != 0)
            ++i;
        return i;
    }
    void pushRaw(size_t endOffset) {
        if (endOffset > m_rawStart) m_src.segments.push_back({Part::Raw, {m_rawStart, endOffset}});
        m_rawStart = endOffset;
    }
    AcDbHandle handleOf(size_t begin, size_t end, int code = 5) const {
        for (size_t i = begin; i < end; ++i)
            if (m_tags[i].code == code)
                return AcDbHandle(kvwin32::FromUtf8(std::string(trimmed(m_tags[i].value))).c_str());
        return AcDbHandle();
    }
    std::string_view valueOf(size_t begin, size_t end, int code) const {
        for (size_t i = begin; i < end; ++i)
            if (m_tags[i].code == code) return m_tags[i].value;
        return {};
    }

    void scanHeader(size_t begin, size_t end);
    void prescanHandles();
    size_t readSection(size_t i);
    void readTables(size_t begin, size_t end);
    void readBlocks(size_t begin, size_t end);
    // The multiline styles of the OBJECTS section, which stays as read: the
    // host reads them for the multilines' explode.
    void readStyles(size_t begin, size_t end);
    // The entities of [begin, end); into the given block, or by their group
    // 67 into model or paper space when it is null.
    void readEntities(size_t begin, size_t end, AcDbObjectId block = AcDbObjectId());
    void readEntity(size_t begin, size_t end, size_t sequenceEnd, AcDbObjectId block);
    void readPolyline(const AcDbDxfKind* kind, size_t begin, size_t end, size_t sequenceEnd,
                      AcDbObjectId block);
    AcDbObjectId ownerOf(size_t begin, size_t end, AcDbObjectId block) const {
        if (!block.isNull()) return block;
        return trimmed(valueOf(begin + 1, end, 67)) == "1" ? m_impl.paperSpace : m_impl.modelSpace;
    }
    AcDbObjectId addTable(std::unique_ptr<AcDbObject> table, AcDbHandle handle);
    // A group of a record the drawing models that should hold a number and
    // does not fails the read, naming its line.
    void refuseBadValue(const AcDbDxfFiler& filer, const std::string& record) const {
        const AcDbDxfTag* tag = filer.badTag();
        if (!tag) return;
        const size_t index = static_cast<size_t>(tag - &m_tags[0]);
        throw DxfError(atLine(lineOf(index) + 1) + record + " group " + std::to_string(tag->code) +
                       " expects a number, found " + quoted(tag->value));
    }
    void finishDefaults();

    AcDbDatabase::Impl& m_impl;
    Tags& m_tags;
    AcDbDatabase::Impl::DxfSource& m_src;
    size_t m_rawStart = 0;
    std::string m_versionName;
};

void Builder::scanHeader(size_t begin, size_t end) {
    for (size_t i = begin; i + 1 < end; ++i) {
        if (m_tags[i].code != 9) continue;
        const std::string_view name = trimmed(m_tags[i].value);
        if (name == "$ACADVER")
            m_versionName = std::string(trimmed(m_tags[i + 1].value));
        else if (name == "$HANDSEED") {
            const AcDbHandle seed = handleOf(i + 1, i + 2);
            if (seed.value() > m_impl.handseed) m_impl.handseed = seed.value();
        }
    }
}

void Builder::prescanHandles() {
    // Handles of every record, modelled or kept raw, are taken: new objects
    // must get handles above all of them.
    for (size_t i = 0; i < m_tags.size(); ++i) {
        const int code = m_tags[i].code;
        if (code != 5 && code != 105) continue;
        const AcDbHandle h = handleOf(i, i + 1, code);
        if (h.value() >= m_impl.handseed) m_impl.handseed = h.value() + 1;
    }
}

AcDbObjectId Builder::addTable(std::unique_ptr<AcDbObject> table, AcDbHandle handle) {
    const AcDbObjectId id = m_impl.addObject(std::move(table), AcDbObjectId(), handle);
    AcDbOpenAccess::clearModified(id.stub()->object.get());
    return id;
}

template <class Record>
static Record* addRecord(AcDbDatabase::Impl& impl, AcDbObjectId tableId, AcDbHandle handle,
                         const std::wstring& name, AcDbObjectId& id) {
    auto record = std::make_unique<Record>();
    Record* raw = record.get();
    raw->setName(name.c_str());
    id = impl.addObject(std::move(record), tableId, handle);
    auto* table = static_cast<AcDbSymbolTable*>(tableId.stub()->object.get());
    const_cast<std::vector<AcDbObjectId>&>(table->recordIds()).push_back(id);
    return raw;
}

void Builder::readTables(size_t begin, size_t end) {
    size_t i = begin;
    while (i < end) {
        if (!isZero(m_tags[i], "TABLE")) {
            i = nextZero(i + 1);
            continue;
        }
        const size_t tableStart = i;
        const size_t tableHeaderEnd = nextZero(i + 1);
        const std::string_view tableName = trimmed(valueOf(tableStart + 1, tableHeaderEnd, 2));
        const AcDbHandle tableHandle = handleOf(tableStart + 1, tableHeaderEnd);
        size_t endTab = tableHeaderEnd;
        while (endTab < end && !isZero(m_tags[endTab], "ENDTAB"))
            endTab = nextZero(endTab + 1);
        if (endTab >= end)
            throw DxfError(atLine(lineOf(tableStart)) + "table " + std::string(tableName) +
                           " has no ENDTAB: the file is truncated or damaged");

        AcDbObjectId* tableId = nullptr;
        if (tableName == "LAYER")
            tableId = &m_impl.layerTable;
        else if (tableName == "LTYPE")
            tableId = &m_impl.linetypeTable;
        else if (tableName == "BLOCK_RECORD")
            tableId = &m_impl.blockTable;
        if (tableId && tableId->isNull()) {
            if (tableName == "LAYER")
                *tableId = addTable(std::make_unique<AcDbLayerTable>(), tableHandle);
            else if (tableName == "LTYPE")
                *tableId = addTable(std::make_unique<AcDbLinetypeTable>(), tableHandle);
            else
                *tableId = addTable(std::make_unique<AcDbBlockTable>(), tableHandle);
        }
        if (tableName == "BLOCK_RECORD") {
            pushRaw(offsetOf(tableHeaderEnd));
            m_src.segments.push_back({Part::BlockRecords, {}});
            m_rawStart = offsetOf(endTab);
        }
        if (tableName == "LAYER") {
            pushRaw(offsetOf(tableHeaderEnd));
            m_src.segments.push_back({Part::LayerRecords, {}});
            m_src.hasLayerTable = true;
            m_src.layerTableHandle = tableHandle;
            m_rawStart = offsetOf(endTab);
        }
        for (size_t r = tableHeaderEnd; r < endTab;) {
            const size_t recordEnd = nextZero(r + 1);
            const std::wstring name =
                AcDbDxfFiler(nullptr, 0, m_src.version).toText(trimmed(valueOf(r + 1, recordEnd, 2)));
            const AcDbHandle handle = handleOf(r + 1, recordEnd);
            AcDbObjectId id;
            if (tableName == "LAYER" && isZero(m_tags[r], "LAYER") && !name.empty()) {
                auto* layer = addRecord<AcDbLayerTableRecord>(m_impl, m_impl.layerTable, handle, name, id);
                const long flags = AcDbDxfFiler::toInt(valueOf(r + 1, recordEnd, 70));
                const long index = AcDbDxfFiler::toInt(valueOf(r + 1, recordEnd, 62));
                const std::string_view trueColor = valueOf(r + 1, recordEnd, 420);
                AcCmColor color;
                color.setColorIndex(static_cast<Adesk::UInt16>(index == 0 ? 7 : index < 0 ? -index : index));
                if (!trueColor.empty()) {
                    const long rgb = AcDbDxfFiler::toInt(trueColor);
                    color.setRGB(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
                                 static_cast<Adesk::UInt8>(rgb));
                }
                AcDbOpenAccess::open(layer, AcDb::kForWrite);
                layer->setColor(color);
                layer->setIsFrozen(flags & 1);
                layer->setIsLocked(flags & 4);
                layer->setIsOff(index < 0);
                layer->close();
                if (acdbNamesEqual(name, L"0")) {
                    m_impl.layerZero = id;
                    m_src.plotStyleHandle = handleOf(r + 1, recordEnd, 390);
                }
            } else if (tableName == "LTYPE" && isZero(m_tags[r], "LTYPE") && !name.empty()) {
                addRecord<AcDbLinetypeTableRecord>(m_impl, m_impl.linetypeTable, handle, name, id);
            } else if (tableName == "BLOCK_RECORD" && isZero(m_tags[r], "BLOCK_RECORD") && !name.empty()) {
                addRecord<AcDbBlockTableRecord>(m_impl, m_impl.blockTable, handle, name, id);
                if (acdbNamesEqual(name, ACDB_MODEL_SPACE))
                    m_impl.modelSpace = id;
                else if (acdbNamesEqual(name, ACDB_PAPER_SPACE))
                    m_impl.paperSpace = id;
            }
            if (!id.isNull()) {
                id.stub()->source = {offsetOf(r), offsetOf(recordEnd)};
                AcDbOpenAccess::clearModified(id.stub()->object.get());
            }
            r = recordEnd;
        }
        i = nextZero(endTab + 1);
    }
}

void Builder::finishDefaults() {
    AcDbObjectId id;
    if (m_impl.blockTable.isNull())
        m_impl.blockTable = addTable(std::make_unique<AcDbBlockTable>(), AcDbHandle());
    if (m_impl.layerTable.isNull())
        m_impl.layerTable = addTable(std::make_unique<AcDbLayerTable>(), AcDbHandle());
    if (m_impl.linetypeTable.isNull())
        m_impl.linetypeTable = addTable(std::make_unique<AcDbLinetypeTable>(), AcDbHandle());
    if (m_impl.modelSpace.isNull()) {
        addRecord<AcDbBlockTableRecord>(m_impl, m_impl.blockTable, AcDbHandle(), ACDB_MODEL_SPACE,
                                        m_impl.modelSpace);
        AcDbOpenAccess::clearModified(m_impl.modelSpace.stub()->object.get());
    }
    if (m_impl.paperSpace.isNull()) {
        addRecord<AcDbBlockTableRecord>(m_impl, m_impl.blockTable, AcDbHandle(), ACDB_PAPER_SPACE,
                                        m_impl.paperSpace);
        AcDbOpenAccess::clearModified(m_impl.paperSpace.stub()->object.get());
    }
    if (m_impl.layerZero.isNull()) {
        // A drawing always has layer 0; a file without it gets one on save.
        addRecord<AcDbLayerTableRecord>(m_impl, m_impl.layerTable, AcDbHandle(), L"0", m_impl.layerZero);
    }
    auto* lt = static_cast<AcDbLinetypeTable*>(m_impl.linetypeTable.stub()->object.get());
    for (const wchar_t* name : {L"ByBlock", L"ByLayer", L"Continuous"}) {
        if (lt->has(name)) continue;
        // Kept out of the file: the linetypes every drawing has implicitly.
        addRecord<AcDbLinetypeTableRecord>(m_impl, m_impl.linetypeTable, AcDbHandle(), name, id);
        AcDbOpenAccess::clearModified(id.stub()->object.get());
    }
}

void Builder::readStyles(size_t begin, size_t end) {
    for (size_t i = std::min(nextZero(begin), end); i < end;) {
        const size_t recordEnd = nextZero(i + 1);
        if (isZero(m_tags[i], "MLINESTYLE")) {
            auto style = std::make_unique<AcDbMlineStyle>();
            AcDbDxfFiler filer(m_tags.data() + i + 1, recordEnd - i - 1, m_src.version);
            style->dxfInFields(&filer);
            refuseBadValue(filer, "MLINESTYLE");
            const AcDbObjectId id =
                m_impl.addObject(std::move(style), AcDbObjectId(), handleOf(i + 1, recordEnd));
            AcDbOpenAccess::clearModified(id.stub()->object.get());
        }
        i = recordEnd;
    }
}

void Builder::readBlocks(size_t begin, size_t end) {
    auto* table = static_cast<AcDbBlockTable*>(m_impl.blockTable.stub()->object.get());
    size_t i = std::min(nextZero(begin), end);
    while (i < end) {
        if (!isZero(m_tags[i], "BLOCK")) {
            i = nextZero(i + 1);
            continue;
        }
        const size_t headEnd = nextZero(i + 1);
        size_t endBlk = headEnd;
        while (endBlk < end && !isZero(m_tags[endBlk], "ENDBLK"))
            endBlk = nextZero(endBlk + 1);
        if (endBlk >= end)
            throw DxfError(atLine(lineOf(i)) + "BLOCK has no ENDBLK: the file is truncated or damaged");
        const size_t after = nextZero(endBlk + 1);
        std::wstring name =
            AcDbDxfFiler(nullptr, 0, m_src.version).toText(trimmed(valueOf(i + 1, headEnd, 2)));
        // R12 names the two spaces with a dollar sign.
        if (acdbNamesEqual(name, L"$MODEL_SPACE")) name = ACDB_MODEL_SPACE;
        if (acdbNamesEqual(name, L"$PAPER_SPACE")) name = ACDB_PAPER_SPACE;
        if (name.empty()) throw DxfError(atLine(lineOf(i)) + "BLOCK without a name (group code 2)");
        AcDbObjectId id;
        if (table->getAt(name.c_str(), id) != Acad::eOk) {
            // A file without block records (R12) names its blocks only here.
            addRecord<AcDbBlockTableRecord>(m_impl, m_impl.blockTable, AcDbHandle(), name, id);
            if (acdbNamesEqual(name, ACDB_MODEL_SPACE)) m_impl.modelSpace = id;
            if (acdbNamesEqual(name, ACDB_PAPER_SPACE)) m_impl.paperSpace = id;
        }
        auto* record = static_cast<AcDbBlockTableRecord*>(id.stub()->object.get());
        AcGePoint3d origin;
        AcDbDxfFiler head(m_tags.data() + i + 1, headEnd - i - 1, m_src.version);
        acdbDxfReadPoints(&head, {{10, &origin}});
        refuseBadValue(head, "BLOCK");
        AcDbOpenAccess::open(record, AcDb::kForWrite);
        record->setOrigin(origin);
        record->close();
        AcDbOpenAccess::clearModified(record);
        m_src.blocks[id.stub()] = {{offsetOf(i), offsetOf(headEnd)},
                                   {offsetOf(endBlk), offsetOf(after)},
                                   origin,
                                   handleOf(i + 1, headEnd),
                                   handleOf(endBlk + 1, after)};
        // The spaces' entities are written in the ENTITIES section; a block
        // record keeps its own.
        readEntities(headEnd, endBlk,
                     id == m_impl.modelSpace || id == m_impl.paperSpace ? AcDbObjectId() : id);
        i = after;
    }
}

void Builder::readPolyline(const AcDbDxfKind* kind, size_t begin, size_t end, size_t sequenceEnd,
                           AcDbObjectId block) {
    std::unique_ptr<AcDbEntity> entity(kind->create());
    AcDbDxfFiler filer(m_tags.data() + begin + 1, end - begin - 1, m_src.version);
    entity->dxfInFields(&filer);
    refuseBadValue(filer, "POLYLINE");
    const AcDbObjectId owner = ownerOf(begin, end, block);
    const AcDbHandle handle = handleOf(begin + 1, end);
    AcDbEntity* poly = entity.get();
    const AcDbObjectId id = m_impl.addObject(std::move(entity), owner, handle);
    static_cast<AcDbBlockTableRecord*>(owner.stub()->object.get())->adoptEntityId(id);
    AcDbStub* stub = id.stub();
    stub->source = {offsetOf(begin), offsetOf(sequenceEnd)};
    const bool handleKept = handle.isNull() || stub->handle == handle;

    AcDbOpenAccess::open(poly, AcDb::kForWrite);
    bool complete = true;
    for (size_t r = end; r < sequenceEnd;) {
        const size_t recordEnd = nextZero(r + 1);
        if (isZero(m_tags[r], "SEQEND")) {
            stub->trailerHandle = handleOf(r + 1, recordEnd);
        } else if (isZero(m_tags[r], "VERTEX") && complete) {
            const long flags = AcDbDxfFiler::toInt(valueOf(r + 1, recordEnd, 70));
            std::unique_ptr<AcDbVertex> vertex;
            if (AcDbPolyFaceMesh::cast(poly))
                vertex.reset((flags & 128) && !(flags & 64) ? static_cast<AcDbVertex*>(new AcDbFaceRecord)
                                                            : new AcDbPolyFaceMeshVertex);
            else if (AcDbPolygonMesh::cast(poly))
                vertex.reset(new AcDbPolygonMeshVertex);
            else if (AcDb2dPolyline::cast(poly))
                vertex.reset(new AcDb2dVertex);
            else
                vertex.reset(new AcDb3dPolylineVertex);
            AcDbDxfFiler vertexFiler(m_tags.data() + r + 1, recordEnd - r - 1, m_src.version);
            vertex->dxfInFields(&vertexFiler);
            refuseBadValue(vertexFiler, "VERTEX");
            m_impl.pendingHandle = handleOf(r + 1, recordEnd);
            Acad::ErrorStatus es;
            if (auto* pf = AcDbPolyFaceMesh::cast(poly)) {
                if (auto* face = AcDbFaceRecord::cast(vertex.get()))
                    es = AcDbOpenAccess::appendFaceRecordAsRead(pf, face);
                else
                    es = pf->appendVertex(static_cast<AcDbPolyFaceMeshVertex*>(vertex.get()));
            } else if (auto* mesh = AcDbPolygonMesh::cast(poly)) {
                es = mesh->appendVertex(static_cast<AcDbPolygonMeshVertex*>(vertex.get()));
            } else if (auto* polyline = AcDb2dPolyline::cast(poly)) {
                es = polyline->appendVertex(static_cast<AcDb2dVertex*>(vertex.get()));
            } else {
                es = static_cast<AcDb3dPolyline*>(poly)->appendVertex(
                    static_cast<AcDb3dPolylineVertex*>(vertex.get()));
            }
            m_impl.pendingHandle = AcDbHandle();
            if (es == Acad::eOk) {
                AcDbVertex* kept = vertex.release();
                kept->close();
                AcDbOpenAccess::clearModified(kept);
            } else {
                // The host refuses what the file holds (a face naming a missing
                // vertex): the mesh keeps what came before and saves as read.
                complete = false;
            }
        }
        r = recordEnd;
    }
    poly->close();
    if (handleKept) AcDbOpenAccess::clearModified(poly);
}

void Builder::readEntity(size_t begin, size_t end, size_t sequenceEnd, AcDbObjectId block) {
    const std::string_view type = trimmed(m_tags[begin].value);
    const int flags =
        type == "POLYLINE" ? static_cast<int>(AcDbDxfFiler::toInt(valueOf(begin + 1, end, 70))) : 0;
    const AcDbDxfKind* kind = AcDbDxfKind::find(type, flags);
    if (kind && type == "POLYLINE") {
        readPolyline(kind, begin, end, sequenceEnd, block);
        return;
    }
    std::unique_ptr<AcDbEntity> entity;
    if (kind) {
        entity.reset(kind->create());
    } else {
        auto proxy = std::make_unique<AcDbProxyEntity>();
        proxy->setOriginalDxfName(std::string(type));
        entity = std::move(proxy);
    }
    AcDbDxfFiler filer(m_tags.data() + begin + 1, end - begin - 1, m_src.version);
    if (kind)
        entity->dxfInFields(&filer);
    else
        entity->AcDbEntity::dxfInFields(&filer);
    refuseBadValue(filer, std::string(type));
    const AcDbObjectId owner = ownerOf(begin, end, block);
    const AcDbHandle handle = handleOf(begin + 1, end);
    AcDbEntity* raw = entity.get();
    const AcDbObjectId id = m_impl.addObject(std::move(entity), owner, handle);
    static_cast<AcDbBlockTableRecord*>(owner.stub()->object.get())->adoptEntityId(id);
    id.stub()->source = {offsetOf(begin), offsetOf(sequenceEnd)};
    // An entity whose handle was taken already is written anew with its new one.
    if (handle.isNull() || id.stub()->handle == handle) AcDbOpenAccess::clearModified(raw);
}

void Builder::readEntities(size_t begin, size_t end, AcDbObjectId block) {
    // Stray groups before the first entity belong to nothing and are dropped.
    size_t i = std::min(nextZero(begin), end);
    while (i < end) {
        const size_t recordEnd = nextZero(i + 1);
        // Vertices, attributes and the closing SEQEND travel with their entity.
        size_t sequenceEnd = recordEnd;
        while (sequenceEnd < end &&
               (isZero(m_tags[sequenceEnd], "VERTEX") || isZero(m_tags[sequenceEnd], "ATTRIB") ||
                isZero(m_tags[sequenceEnd], "SEQEND"))) {
            const bool last = isZero(m_tags[sequenceEnd], "SEQEND");
            sequenceEnd = nextZero(sequenceEnd + 1);
            if (last) break;
        }
        readEntity(i, recordEnd, sequenceEnd, block);
        i = sequenceEnd;
    }
}

size_t Builder::readSection(size_t i) {
    const size_t start = i;
    if (i + 1 >= m_tags.size() || m_tags[i + 1].code != 2)
        throw DxfError(atLine(lineOf(i)) + "SECTION without a name (group code 2)");
    const std::string name(trimmed(m_tags[i + 1].value));
    size_t endsec = i + 2;
    while (endsec < m_tags.size() && !isZero(m_tags[endsec], "ENDSEC"))
        ++endsec;
    if (endsec >= m_tags.size())
        throw DxfError("section " + name + " that begins at " + atLine(lineOf(start)) +
                       "has no ENDSEC: the file is truncated");
    const size_t after = endsec + 1;
    if (name == "HEADER") {
        pushRaw(offsetOf(start));
        m_src.segments.push_back({Part::Header, {offsetOf(start), offsetOf(after)}});
        m_rawStart = offsetOf(after);
    } else if (name == "TABLES") {
        readTables(start + 2, endsec);
    } else if (name == "OBJECTS") {
        readStyles(start + 2, endsec);
    } else if (name == "BLOCKS") {
        if (m_impl.modelSpace.isNull()) finishDefaults();
        pushRaw(offsetOf(start));
        m_src.segments.push_back({Part::Blocks, {}});
        m_src.hasBlocks = true;
        m_rawStart = offsetOf(after);
        readBlocks(start + 2, endsec);
    } else if (name == "ENTITIES") {
        if (m_impl.modelSpace.isNull()) finishDefaults();
        pushRaw(offsetOf(start));
        m_src.segments.push_back({Part::Entities, {}});
        m_src.hasEntities = true;
        m_rawStart = offsetOf(after);
        readEntities(start + 2, endsec);
    }
    return after;
}

void Builder::build() {
    // The header first: the release decides how the rest is read.
    size_t i = 0;
    while (i < m_tags.size() && m_tags[i].code == 999)
        ++i;
    if (i >= m_tags.size() || !isZero(m_tags[i], "SECTION"))
        throw DxfError("not a DXF file: " + atLine(i < m_tags.size() ? lineOf(i) : 1) +
                       "expected group 0 with SECTION");
    for (size_t h = i; h + 1 < m_tags.size(); h = nextZero(h + 1)) {
        if (isZero(m_tags[h], "SECTION") && m_tags[h + 1].code == 2 &&
            trimmed(m_tags[h + 1].value) == "HEADER") {
            size_t end = h + 2;
            while (end < m_tags.size() && !isZero(m_tags[end], "ENDSEC"))
                ++end;
            scanHeader(h + 2, end);
            break;
        }
        if (isZero(m_tags[h], "SECTION")) break; // the header comes first or not at all
    }
    if (m_versionName.empty()) m_versionName = "AC1009";
    if (!acdbDxfVersionFromName(m_versionName, m_src.version)) {
        if (m_versionName > "AC1024")
            throw DxfError("the drawing is release " + m_versionName +
                           ", newer than R2010 (AC1024), the newest DXF this host reads");
        throw DxfError("the drawing is release " + quoted(m_versionName) +
                       "; this host reads DXF of R12 (AC1009) to R2010 (AC1024)");
    }
    prescanHandles();

    bool sawEof = false;
    while (i < m_tags.size()) {
        const AcDbDxfTag& tag = m_tags[i];
        if (tag.code == 999) {
            ++i;
        } else if (isZero(tag, "SECTION")) {
            i = readSection(i);
        } else if (isZero(tag, "EOF")) {
            sawEof = true;
            break;
        } else {
            throw DxfError(atLine(lineOf(i)) + "expected SECTION or EOF, found group " +
                           std::to_string(tag.code) + " " + quoted(tag.value));
        }
    }
    if (!sawEof)
        throw DxfError("the file ends at line " + std::to_string(2 * m_tags.size()) +
                       " without EOF: it is truncated");
    pushRaw(m_src.bytes.size());
    finishDefaults();
}

} // namespace

AcDbDatabase::Impl::DxfSource::~DxfSource() = default;

bool AcDbDatabase::Impl::DxfSource::load(const std::string& path) {
    // The drawing keeps its own copy of the file, never a mapping of it:
    // another program that shortens or rewrites the file while the drawing
    // is open must not change it, nor kill the host when it saves.
    if (!m_file.load(path, kvt::FileBytes::Hold::Copy)) {
        errno = m_file.error();
        return false;
    }
    bytes = m_file.bytes();
    return true;
}

bool acdbDxfVersionFromName(std::string_view name, AcDbDxfFiler::Version& version) {
    if (name == "AC1009")
        version = AcDbDxfFiler::kR12;
    else if (name == "AC1012" || name == "AC1014" || name == "AC1015")
        version = AcDbDxfFiler::kR2000;
    else if (name == "AC1018")
        version = AcDbDxfFiler::kR2004;
    else if (name == "AC1021")
        version = AcDbDxfFiler::kR2007;
    else if (name == "AC1024")
        version = AcDbDxfFiler::kR2010;
    else
        return false;
    return true;
}

const char* acdbDxfVersionName(AcDbDxfFiler::Version version) {
    switch (version) {
    case AcDbDxfFiler::kR12:
        return "AC1009";
    case AcDbDxfFiler::kR2000:
        return "AC1015";
    case AcDbDxfFiler::kR2004:
        return "AC1018";
    case AcDbDxfFiler::kR2007:
        return "AC1021";
    default:
        return "AC1024";
    }
}

Acad::ErrorStatus AcDbDatabase::readDxfFile(const ACHAR* fileName) {
    const std::string path = kvwin32::ToUtf8(fileName ? fileName : L"");
    auto fail = [&](const std::string& what, Acad::ErrorStatus es) {
        m_impl->lastDxfError = kvwin32::FromUtf8(path + ": " + what);
        return es;
    };
    auto source = std::make_unique<Impl::DxfSource>();
    if (!source->load(path)) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == EACCES)
            return fail(std::string("cannot open the file: ") + std::strerror(error), Acad::eFileNotFound);
        return fail(std::string("cannot read the file: ") + std::strerror(error), Acad::eFileAccessErr);
    }
    // The drawing is built aside and takes the place of the current one only
    // when the whole file was read.
    AcDbDatabase fresh(false);
    try {
        Tags tags;
        tags.read(source->bytes);
        Builder builder(*fresh.m_impl, tags, *source);
        builder.build();
    } catch (const DxfError& error) {
        return fail(error.what(), Acad::eBadDxfFile);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to read the drawing", Acad::eOutOfMemory);
    }
    fresh.m_impl->dxf = std::move(source);
    std::swap(m_impl, fresh.m_impl);
    for (Impl* impl : {m_impl.get(), fresh.m_impl.get()}) {
        AcDbDatabase* owner = impl == m_impl.get() ? this : &fresh;
        impl->self = owner;
        for (auto& stub : impl->stubs)
            stub->database = owner;
    }
    m_impl->lastDxfError.clear();
    return Acad::eOk;
}
