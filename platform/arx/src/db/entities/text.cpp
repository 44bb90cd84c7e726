#include <cmath>
#include <cwchar>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbText, AcDbEntity)
static const AcDbDxfKind textKind("TEXT", AcDbText::desc(), []() -> AcDbEntity* { return new AcDbText; });

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

AcGePoint3d Carried(const AcGeMatrix3d& m, const AcGePoint3d& p) {
    return AcGePoint3d::kOrigin + AcGeVector3d(p - AcGePoint3d::kOrigin).transformBy(m);
}

} // namespace

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, double height, double rotation)
    : m_position(position), m_alignment(position), m_text(text ? text : L""), m_height(height),
      m_rotation(rotation) {}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) {
    return kvcurve::setField(this, m_position, position);
}

Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_alignment = point;
    m_hasAlignment = true;
    return Acad::eOk;
}

ACHAR* AcDbText::textString() const {
    auto* copy = new ACHAR[m_text.size() + 1];
    std::wmemcpy(copy, m_text.c_str(), m_text.size() + 1);
    return copy;
}

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
    return kvcurve::setField(this, m_text, std::wstring(text ? text : L""));
}

Acad::ErrorStatus AcDbText::setHeight(double height) {
    return kvcurve::setField(this, m_height, height, std::isfinite(height) && height > 0);
}

Acad::ErrorStatus AcDbText::setRotation(double rotation) {
    return kvcurve::setField(this, m_rotation, rotation, std::isfinite(rotation));
}

Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_normal, normal);
}

Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    // The baseline direction and the up direction carried along give the new
    // plane, rotation and height.
    const AcGeMatrix3d plane = AcGeMatrix3d::planeToWorld(m_normal);
    const AcGeVector3d along =
        AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0).transformBy(plane).transformBy(xform);
    const AcGeVector3d up = (AcGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0) * m_height)
                                .transformBy(plane)
                                .transformBy(xform);
    const AcGeVector3d normal = along.crossProduct(up);
    if (along.isZeroLength() || normal.isZeroLength()) return Acad::eCannotScaleNonUniformly;
    m_normal = normal.normal();
    const AcGeVector3d inPlane = AcGeVector3d(along).transformBy(AcGeMatrix3d::worldToPlane(m_normal));
    m_rotation = kvcurve::normalizeAngle(std::atan2(inPlane.y, inPlane.x));
    m_height = up.length();
    m_position.transformBy(xform);
    m_alignment.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d position, alignment;
    acdbDxfReadPoints(filer, {{10, &position}, {11, &alignment}});
    bool inAppData = false;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 102) inAppData = !inAppData && !tag.value.empty() && tag.value[0] == '{';
        if (inAppData) continue;
        switch (tag.code) {
        case 1:
            m_text = filer->toText(tag.value);
            break;
        case 7:
            m_style = filer->toText(AcDbDxfFiler::trimmed(tag.value));
            break;
        case 11:
            m_hasAlignment = true;
            break;
        case 39:
            m_thickness = filer->readDouble(tag);
            break;
        case 40:
            m_height = filer->readDouble(tag);
            break;
        case 41:
            m_widthFactor = filer->readDouble(tag);
            break;
        case 50:
            m_rotation = kvcurve::normalizeAngle(filer->readDouble(tag) * kDegree);
            break;
        case 51:
            m_oblique = filer->readDouble(tag) * kDegree;
            break;
        case 71:
            m_generation = filer->readInt(tag);
            break;
        case 72:
            m_horizontal = filer->readInt(tag);
            break;
        case 73:
            m_vertical = filer->readInt(tag);
            break;
        default:
            break;
        }
    }
    m_normal = kvcurve::readNormal(filer);
    // The file holds both points in the plane of the normal.
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(m_normal);
    m_position = Carried(toWorld, position);
    m_alignment = m_hasAlignment ? Carried(toWorld, alignment) : m_position;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    const AcGeMatrix3d toPlane = AcGeMatrix3d::worldToPlane(m_normal);
    filer->writeSubclass("AcDbText");
    if (m_thickness != 0) filer->writeDouble(39, m_thickness);
    filer->writePoint(10, Carried(toPlane, m_position));
    filer->writeDouble(40, m_height);
    filer->writeText(1, m_text);
    if (m_rotation != 0) filer->writeDouble(50, m_rotation / kDegree);
    if (m_widthFactor != 1) filer->writeDouble(41, m_widthFactor);
    if (m_oblique != 0) filer->writeDouble(51, m_oblique / kDegree);
    filer->writeText(7, m_style);
    if (m_generation != 0) filer->writeInt(71, m_generation);
    if (m_horizontal != 0) filer->writeInt(72, m_horizontal);
    if (m_hasAlignment || m_horizontal != 0 || m_vertical != 0)
        filer->writePoint(11, Carried(toPlane, m_alignment));
    kvcurve::writeNormal(filer, m_normal);
    filer->writeSubclass("AcDbText");
    if (m_vertical != 0) filer->writeInt(73, m_vertical);
    return Acad::eOk;
}
