// 3D solids, bodies and regions: holders of their ACIS SAT text.
#include "dbbody.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "../dxfregistry.h"
#include "acis_cipher.h"

ACRX_DEFINE_MEMBERS(AcDb3dSolid, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbBody, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbRegion, AcDbEntity)
static const AcDbDxfKind solid3dKind("3DSOLID", AcDb3dSolid::desc(),
                                     [] { return static_cast<AcDbEntity*>(new AcDb3dSolid); });
static const AcDbDxfKind bodyKind("BODY", AcDbBody::desc(),
                                  [] { return static_cast<AcDbEntity*>(new AcDbBody); });
static const AcDbDxfKind regionKind("REGION", AcDbRegion::desc(),
                                    [] { return static_cast<AcDbEntity*>(new AcDbRegion); });

Acad::ErrorStatus AcDbAcisData::dxfIn(AcDbDxfFiler* filer) {
    std::string text;
    acdbAcisDecode(*filer, text, modelerVersion);
    setSat(std::move(text));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAcisData::dxfOut(AcDbDxfFiler* filer) const {
    // A changed body has no text left: it is written as SAT anew, straight
    // into the file as the writer hands it on.
    AcDbAcisEncoder encoder(*filer);
    bool started = false;
    std::string why;
    const Acad::ErrorStatus es = satOut(
        [&](std::string_view lines) {
            if (!started) {
                filer->writeSubclass("AcDbModelerGeometry");
                filer->writeInt(70, modelerVersion);
                started = true;
            }
            encoder.put(lines);
        },
        &why);
    if (es != Acad::eOk) filer->setError("its body cannot be written as SAT: " + why);
    return es;
}

#define KV_ACIS_ENTITY(CLASS, MARKER)                                                                        \
    CLASS::CLASS() = default;                                                                                \
    CLASS::~CLASS() = default;                                                                               \
    Acad::ErrorStatus CLASS::setSatText(std::string sat) {                                                   \
        if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;                           \
        m_acis.setSat(std::move(sat));                                                                       \
        return Acad::eOk;                                                                                    \
    }                                                                                                        \
    Acad::ErrorStatus CLASS::dxfInFields(AcDbDxfFiler* filer) {                                              \
        AcDbEntity::dxfInFields(filer);                                                                      \
        return m_acis.dxfIn(filer);                                                                          \
    }                                                                                                        \
    Acad::ErrorStatus CLASS::dxfOutFields(AcDbDxfFiler* filer) const {                                       \
        AcDbEntity::dxfOutFields(filer);                                                                     \
        if (const Acad::ErrorStatus es = m_acis.dxfOut(filer); es != Acad::eOk) return es;                   \
        if (MARKER) filer->writeSubclass(MARKER);                                                            \
        return Acad::eOk;                                                                                    \
    }

KV_ACIS_ENTITY(AcDb3dSolid, "AcDb3dSolid")
KV_ACIS_ENTITY(AcDbBody, nullptr)
KV_ACIS_ENTITY(AcDbRegion, nullptr)
