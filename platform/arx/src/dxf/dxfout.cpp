// Writing ASCII DXF: what the drawing models is written from its objects,
// everything else back as it was read. The file replaces the target whole
// or not at all (kvwin32::FileReplacement).
#include <cerrno>
#include <cstring>

#include "../db/dxfregistry.h"
#include "dxfwriter.h"
#include "kvfiles.h"
#include "utf8.h"

namespace kvdxf {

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
        out.push_back({static_cast<int>(AcDbDxfFiler::toInt(code)), value, code});
        pos = e2 + 1;
    }
}

void Writer::header(AcDbSourceRange range) {
    // The header as read with the release and the handle seed brought up to date.
    const std::string_view bytes = m_impl.dxf->bytes;
    std::string_view text(bytes.data() + range.begin, range.end - range.begin);
    AcDbDxfFiler filer(m_out, m_version);
    std::vector<Group> groups;
    groupsOf(text, groups);
    std::string_view pending;
    bool sawSeed = false;
    for (const Group& group : groups) {
        const std::string_view code = group.codeText;
        const std::string_view value = group.value;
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
        std::vector<Group> groups;
        groupsOf(bytes.substr(stub->source.begin, stub->source.end - stub->source.begin), groups);
        for (const Group& group : groups)
            if (group.codeText == "6") linetype = filer.toText(trimmed(group.value));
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

AcDbSourceRange Writer::trailerOf(AcDbSourceRange record) const {
    const std::string_view bytes = m_impl.dxf->bytes;
    std::vector<Group> groups;
    groupsOf(bytes.substr(record.begin, record.end - record.begin), groups);
    for (size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].code != 0) continue;
        size_t at = static_cast<size_t>(groups[i].codeText.data() - bytes.data());
        while (at > record.begin && bytes[at - 1] != '\n')
            --at;
        return {at, record.end};
    }
    return {record.end, record.end};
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
    if (!sequence) {
        // The attributes of a block reference, and their SEQEND, stay as read.
        if (stub->source.empty() || m_upgrade) return;
        const AcDbSourceRange trailer = trailerOf(stub->source);
        if (trailer.empty()) return;
        filer.writeInt(66, 1);
        raw(trailer);
        return;
    }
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

void Writer::blockRecord(AcDbStub* stub) {
    if (!stub->source.empty()) {
        raw(stub->source);
        return;
    }
    const auto* record = static_cast<const AcDbBlockTableRecord*>(stub->object.get());
    AcDbDxfFiler filer(m_out, m_version);
    filer.writeString(0, "BLOCK_RECORD");
    filer.writeHandle(5, stub->handle);
    filer.writeHandle(330, m_impl.blockTable.handle());
    filer.writeSubclass("AcDbSymbolTableRecord");
    filer.writeSubclass("AcDbBlockTableRecord");
    filer.writeText(2, record->nameRef());
    filer.writeInt(70, 0);
    filer.writeInt(280, 1);
    filer.writeInt(281, 0);
    flush();
}

void Writer::blockRecords() {
    const auto* table = static_cast<const AcDbBlockTable*>(m_impl.blockTable.stub()->object.get());
    for (const AcDbObjectId& id : table->recordIds()) {
        AcDbStub* stub = id.stub();
        if (!stub->erased && stub->object) blockRecord(stub);
    }
}

void Writer::block(AcDbStub* stub, AcDbHandle recordHandle) {
    const auto* record = static_cast<const AcDbBlockTableRecord*>(stub->object.get());
    DxfSource::BlockEnds unread;
    DxfSource::BlockEnds* ends = &unread;
    if (m_impl.dxf) ends = &m_impl.dxf->blocks[stub];
    const bool read = !ends->begin.empty() && !m_upgrade;
    const bool paper = stub == m_impl.paperSpace.stub();
    const bool space = paper || stub == m_impl.modelSpace.stub();
    AcDbDxfFiler filer(m_out, m_version, this);
    auto common = [&](const char* type, AcDbHandle& handle, const char* subclass) {
        if (handle.isNull()) handle = AcDbHandle(m_impl.handseed++);
        filer.writeString(0, type);
        filer.writeHandle(5, handle);
        filer.writeHandle(330, recordHandle);
        filer.writeSubclass("AcDbEntity");
        if (paper) filer.writeInt(67, 1);
        filer.writeString(8, "0");
        filer.writeSubclass(subclass);
    };
    const AcGePoint3d origin = record->origin();
    if (read && origin.x == ends->origin.x && origin.y == ends->origin.y && origin.z == ends->origin.z) {
        raw(ends->begin);
    } else {
        common("BLOCK", ends->beginHandle, "AcDbBlockBegin");
        filer.writeText(2, record->nameRef());
        filer.writeInt(70, 0);
        filer.writePoint(10, origin);
        filer.writeText(3, record->nameRef());
        filer.writeString(1, "");
        flush();
    }
    if (!space) {
        for (const AcDbObjectId& id : record->entityIds()) {
            if (m_failed) return;
            AcDbStub* entityStub = id.stub();
            if (!entityStub->erased && entityStub->object) entity(entityStub);
        }
    }
    if (read) {
        raw(ends->end);
    } else {
        common("ENDBLK", ends->endHandle, "AcDbBlockEnd");
        flush();
    }
}

void Writer::blocks() {
    AcDbDxfFiler filer(m_out, m_version);
    filer.writeString(0, "SECTION");
    filer.writeString(2, "BLOCKS");
    const auto* table = static_cast<const AcDbBlockTable*>(m_impl.blockTable.stub()->object.get());
    for (const AcDbObjectId& id : table->recordIds()) {
        AcDbStub* stub = id.stub();
        if (m_failed) return;
        if (!stub->erased && stub->object) block(stub, stub->handle);
    }
    filer.writeString(0, "ENDSEC");
    flush();
}

bool Writer::hasOwnBlocks() const {
    const auto* table = static_cast<const AcDbBlockTable*>(m_impl.blockTable.stub()->object.get());
    for (const AcDbObjectId& id : table->recordIds())
        if (!id.stub()->erased && id != m_impl.modelSpace && id != m_impl.paperSpace) return true;
    return false;
}

void Writer::newDrawing() {
    // A drawing that was never read from a file: header, layers, the blocks
    // when it has any besides the two spaces, entities.
    AcDbDxfFiler filer(m_out, m_version);
    const bool withBlocks = hasOwnBlocks();
    filer.writeString(0, "SECTION");
    filer.writeString(2, "HEADER");
    filer.writeString(9, "$ACADVER");
    filer.writeString(1, acdbDxfVersionName(m_version));
    filer.writeString(0, "ENDSEC");
    filer.writeString(0, "SECTION");
    filer.writeString(2, "TABLES");
    auto table = [&](const char* name, AcDbObjectId id, void (Writer::*records)()) {
        filer.writeString(0, "TABLE");
        filer.writeString(2, name);
        if (m_version != AcDbDxfFiler::kR12) {
            filer.writeHandle(5, id.handle());
            filer.writeHandle(330, AcDbHandle());
            filer.writeSubclass("AcDbSymbolTable");
        }
        filer.writeInt(70, 1);
        (this->*records)();
        filer.writeString(0, "ENDTAB");
    };
    table("LAYER", m_impl.layerTable, &Writer::layerRecords);
    if (withBlocks) table("BLOCK_RECORD", m_impl.blockTable, &Writer::blockRecords);
    filer.writeString(0, "ENDSEC");
    if (withBlocks) blocks();
    filer.writeString(0, "SECTION");
    filer.writeString(2, "ENTITIES");
    entities();
    filer.writeString(0, "ENDSEC");
    filer.writeString(0, "EOF");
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
        case DxfSource::Part::BlockRecords:
            blockRecords();
            break;
        case DxfSource::Part::Blocks:
            blocks();
            break;
        case DxfSource::Part::Entities:
            if (!src->hasBlocks && hasOwnBlocks()) blocks();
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

} // namespace kvdxf

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName) {
    const std::string path = kvwin32::ToUtf8(fileName ? fileName : L"");
    kvwin32::FileReplacement file;
    std::string error;
    if (!file.begin(path, error)) {
        m_impl->lastDxfError = kvwin32::FromUtf8(error);
        return Acad::eFileAccessErr;
    }
    kvdxf::Writer writer(*m_impl, file.fd());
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
