// 3D solids, bodies and regions: holders of their ACIS SAT text.
#include "dbbody.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDb3dSolid, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbBody, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbRegion, AcDbEntity)
static const AcDbDxfKind solid3dKind("3DSOLID", AcDb3dSolid::desc(),
                                     [] { return static_cast<AcDbEntity*>(new AcDb3dSolid); });
static const AcDbDxfKind bodyKind("BODY", AcDbBody::desc(),
                                  [] { return static_cast<AcDbEntity*>(new AcDbBody); });
static const AcDbDxfKind regionKind("REGION", AcDbRegion::desc(),
                                    [] { return static_cast<AcDbEntity*>(new AcDbRegion); });

// AutoCAD's cipher of SAT text in DXF: each character c becomes 159 - c for
// 'A' to '^' (so '^' stands for 'A', followed by a space that is dropped),
// blanks stay, '@' and '_' swap, every other character is XORed with 0x5F.
static void decodeLine(std::string_view in, std::string& out) {
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == 0x20)
            out += ' ';
        else if (c == 0x40)
            out += '_';
        else if (c == 0x5F)
            out += '@';
        else if (c >= 0x41 && c <= 0x5E) {
            out += static_cast<char>(0x41 + (0x5E - c));
            if (c == 0x5E) ++i; // the space written after an encoded 'A'
        } else {
            out += static_cast<char>(c ^ 0x5F);
        }
    }
}

static void encodeLine(std::string_view in, std::string& out) {
    for (const char ch : in) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            out += ' ';
        else if (c == '_')
            out += '@';
        else if (c == '@')
            out += '_';
        else if (c >= 0x41 && c <= 0x5E) {
            out += static_cast<char>(0x5E - (c - 0x41));
            if (c == 'A') out += ' ';
        } else {
            out += static_cast<char>(c ^ 0x5F);
        }
    }
}

Acad::ErrorStatus AcDbAcisData::dxfIn(AcDbDxfFiler* filer) {
    sat.clear();
    size_t size = 0;
    for (const AcDbDxfTag& tag : *filer)
        if (tag.code == 1 || tag.code == 3) size += tag.value.size() + 1;
    sat.reserve(size);
    bool inGeometry = false, first = true;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 100) inGeometry = tag.value == "AcDbModelerGeometry";
        if (!inGeometry) continue;
        if (tag.code == 70)
            modelerVersion = static_cast<short>(AcDbDxfFiler::toInt(tag.value));
        else if (tag.code == 1) {
            if (!first) sat += '\n';
            first = false;
            decodeLine(tag.value, sat);
        } else if (tag.code == 3) {
            decodeLine(tag.value, sat);
        }
    }
    // R12-style records without subclass markers cannot carry ACIS data.
    if (!sat.empty()) sat += '\n';
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAcisData::dxfOut(AcDbDxfFiler* filer) const {
    filer->writeSubclass("AcDbModelerGeometry");
    filer->writeInt(70, modelerVersion);
    std::string encoded;
    size_t start = 0;
    while (start < sat.size()) {
        size_t end = sat.find('\n', start);
        if (end == std::string::npos) end = sat.size();
        encoded.clear();
        encodeLine(std::string_view(sat).substr(start, end - start), encoded);
        // Pieces of at most 255 characters: the first in group 1, the rest in 3.
        for (size_t at = 0, n = 0; at < encoded.size() || n == 0; at += 255, ++n)
            filer->writeString(n == 0 ? 1 : 3, std::string_view(encoded).substr(at, 255));
        start = end + 1;
    }
    return Acad::eOk;
}

#define KV_ACIS_ENTITY(CLASS, MARKER)                                                                        \
    CLASS::CLASS() = default;                                                                                \
    CLASS::~CLASS() = default;                                                                               \
    Acad::ErrorStatus CLASS::setSatText(std::string sat) {                                                   \
        if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;                           \
        m_acis.sat = std::move(sat);                                                                         \
        return Acad::eOk;                                                                                    \
    }                                                                                                        \
    Acad::ErrorStatus CLASS::dxfInFields(AcDbDxfFiler* filer) {                                              \
        AcDbEntity::dxfInFields(filer);                                                                      \
        return m_acis.dxfIn(filer);                                                                          \
    }                                                                                                        \
    Acad::ErrorStatus CLASS::dxfOutFields(AcDbDxfFiler* filer) const {                                       \
        AcDbEntity::dxfOutFields(filer);                                                                     \
        m_acis.dxfOut(filer);                                                                                \
        if (MARKER) filer->writeSubclass(MARKER);                                                            \
        return Acad::eOk;                                                                                    \
    }

KV_ACIS_ENTITY(AcDb3dSolid, "AcDb3dSolid")
KV_ACIS_ENTITY(AcDbBody, nullptr)
KV_ACIS_ENTITY(AcDbRegion, nullptr)
