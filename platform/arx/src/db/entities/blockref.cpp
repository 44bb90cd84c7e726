#include <cmath>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dbimpl.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity)
static const AcDbDxfKind insertKind("INSERT", AcDbBlockReference::desc(),
                                    []() -> AcDbEntity* { return new AcDbBlockReference; });

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

const AcDbBlockTableRecord* RecordOf(AcDbObjectId id) {
    if (id.isNull() || !id.stub()->object) return nullptr;
    return AcDbBlockTableRecord::cast(id.stub()->object.get());
}

AcGeVector3d Apply(const AcGeMatrix3d& m, const AcGeVector3d& v) {
    return AcGeVector3d(v).transformBy(m);
}

} // namespace

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : m_position(position) {
    if (const AcDbBlockTableRecord* record = RecordOf(blockTableRecord)) m_blockName = record->nameRef();
}

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
    AcDbDatabase* db = database();
    if (!db || m_blockName.empty()) return AcDbObjectId();
    const AcDbObjectId tableId = db->blockTableId();
    if (tableId.isNull() || !tableId.stub()->object) return AcDbObjectId();
    AcDbObjectId id;
    static_cast<const AcDbBlockTable*>(tableId.stub()->object.get())->getAt(m_blockName.c_str(), id);
    return id;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId record) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    const AcDbBlockTableRecord* block = RecordOf(record);
    if (!block) return Acad::eInvalidInput;
    m_blockName = block->nameRef();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position) {
    return kvcurve::setField(this, m_position, position);
}

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale) {
    const bool usable = std::isfinite(scale.sx) && std::isfinite(scale.sy) && std::isfinite(scale.sz) &&
                        scale.sx != 0 && scale.sy != 0 && scale.sz != 0;
    return kvcurve::setField(this, m_scale, scale, usable);
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double rotation) {
    return kvcurve::setField(this, m_rotation, rotation, std::isfinite(rotation));
}

Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_normal, normal);
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    AcGePoint3d base;
    if (const AcDbBlockTableRecord* record = RecordOf(blockTableRecord())) base = record->origin();
    AcGeMatrix3d scale;
    scale(0, 0) = m_scale.sx;
    scale(1, 1) = m_scale.sy;
    scale(2, 2) = m_scale.sz;
    AcGeMatrix3d rotate;
    const double c = std::cos(m_rotation), s = std::sin(m_rotation);
    rotate(0, 0) = c;
    rotate(0, 1) = -s;
    rotate(1, 0) = s;
    rotate(1, 1) = c;
    return AcGeMatrix3d::translation(m_position - AcGePoint3d::kOrigin) *
           AcGeMatrix3d::planeToWorld(m_normal) * rotate * scale *
           AcGeMatrix3d::translation(AcGePoint3d::kOrigin - base);
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    // The block's axes carried by the transformation: a mirror turns the
    // normal round and leaves the z scale negative.
    const AcGeMatrix3d axes = xform * AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d along(std::cos(m_rotation), std::sin(m_rotation), 0);
    const AcGeVector3d across(-std::sin(m_rotation), std::cos(m_rotation), 0);
    const AcGeVector3d x = Apply(axes, along * m_scale.sx);
    const AcGeVector3d y = Apply(axes, across * m_scale.sy);
    const AcGeVector3d z = Apply(axes, AcGeVector3d::kZAxis * m_scale.sz);
    const AcGeVector3d normal = x.crossProduct(y);
    if (x.isZeroLength() || y.isZeroLength() || normal.isZeroLength() || z.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d n = normal.normal();
    const AcGeVector3d inPlane = Apply(AcGeMatrix3d::worldToPlane(n), x);
    m_position.transformBy(xform);
    m_normal = n;
    m_rotation = kvcurve::normalizeAngle(std::atan2(inPlane.y, inPlane.x));
    m_scale = AcGeScale3d(x.length(), y.length(), z.dotProduct(n));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d position;
    acdbDxfReadPoints(filer, {{10, &position}});
    bool inAppData = false;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 102) inAppData = !inAppData && !tag.value.empty() && tag.value[0] == '{';
        if (inAppData) continue;
        switch (tag.code) {
        case 2:
            m_blockName = filer->toText(AcDbDxfFiler::trimmed(tag.value));
            break;
        case 41:
            m_scale.sx = filer->readDouble(tag);
            break;
        case 42:
            m_scale.sy = filer->readDouble(tag);
            break;
        case 43:
            m_scale.sz = filer->readDouble(tag);
            break;
        case 50:
            m_rotation = kvcurve::normalizeAngle(filer->readDouble(tag) * kDegree);
            break;
        case 70:
            m_columns = filer->readInt(tag);
            break;
        case 71:
            m_rows = filer->readInt(tag);
            break;
        case 44:
            m_columnSpacing = filer->readDouble(tag);
            break;
        case 45:
            m_rowSpacing = filer->readDouble(tag);
            break;
        default:
            break;
        }
    }
    m_normal = kvcurve::readNormal(filer);
    // The file holds the insertion point in the plane of the normal.
    m_position =
        AcGePoint3d::kOrigin + Apply(AcGeMatrix3d::planeToWorld(m_normal), position - AcGePoint3d::kOrigin);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass(m_columns > 1 || m_rows > 1 ? "AcDbMInsertBlock" : "AcDbBlockReference");
    filer->writeText(2, m_blockName);
    const AcGeVector3d planar =
        Apply(AcGeMatrix3d::worldToPlane(m_normal), m_position - AcGePoint3d::kOrigin);
    filer->writePoint(10, AcGePoint3d::kOrigin + planar);
    if (m_scale.sx != 1) filer->writeDouble(41, m_scale.sx);
    if (m_scale.sy != 1) filer->writeDouble(42, m_scale.sy);
    if (m_scale.sz != 1) filer->writeDouble(43, m_scale.sz);
    if (m_rotation != 0) filer->writeDouble(50, m_rotation / kDegree);
    if (m_columns != 1) filer->writeInt(70, m_columns);
    if (m_rows != 1) filer->writeInt(71, m_rows);
    if (m_columnSpacing != 0) filer->writeDouble(44, m_columnSpacing);
    if (m_rowSpacing != 0) filer->writeDouble(45, m_rowSpacing);
    kvcurve::writeNormal(filer, m_normal);
    return Acad::eOk;
}
