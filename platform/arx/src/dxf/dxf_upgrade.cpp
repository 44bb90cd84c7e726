// Bringing a drawing read from R12 up to R2010, the only release the host
// writes: handles, owners and subclass markers are added to what was read,
// and the objects R12 lacks are made.
#include <cctype>
#include <charconv>
#include <cstring>

#include "../db/dxfregistry.h"
#include "dxfwriter.h"
#include "utf8.h"

namespace kvdxf {

namespace {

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

} // namespace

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
    for (AcDbStub* stub : m_newBlocks)
        if (!m_failed) block(stub, stub->handle);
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
    const auto* table = static_cast<const AcDbBlockTable*>(m_impl.blockTable.stub()->object.get());
    for (const AcDbObjectId& id : table->recordIds()) {
        AcDbStub* stub = id.stub();
        if (stub->erased || !stub->object || id == m_impl.modelSpace || id == m_impl.paperSpace ||
            m_impl.dxf->blocks.count(stub))
            continue;
        m_blocks.emplace_back(
            kvwin32::ToUtf8(static_cast<const AcDbBlockTableRecord*>(stub->object.get())->nameRef()),
            stub->handle);
        m_newBlocks.push_back(stub);
    }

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

} // namespace kvdxf
