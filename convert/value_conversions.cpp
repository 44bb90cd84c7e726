// Conversions of points, vectors, matrices, point arrays and colours between
// openNURBS and the host, and the setters that give a host entity the
// geometry of an openNURBS point, line, arc or circle.
#include <cmath>

#include "convert.h"

AcGePoint3d ToGePoint(const ON_3dPoint& point) {
    return AcGePoint3d(point.x, point.y, point.z);
}

AcGeVector3d ToGeVector(const ON_3dVector& vector) {
    return AcGeVector3d(vector.x, vector.y, vector.z);
}

AcGeMatrix3d XformToMatrix(const ON_Xform& xform) {
    AcGeMatrix3d matrix;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            matrix(i, j) = xform.m_xform[i][j];
    return matrix;
}

ON_3dPoint ToOnPoint(const AcGePoint3d& point) {
    return ON_3dPoint(point.x, point.y, point.z);
}

ON_3dVector ToOnVector(const AcGeVector3d& vector) {
    return ON_3dVector(vector.x, vector.y, vector.z);
}

ON_Xform MatrixToXform(const AcGeMatrix3d& matrix) {
    ON_Xform xform;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            xform.m_xform[i][j] = matrix(i, j);
    return xform;
}

ON_3dPointArray ToOnPointArray(const AcGePoint3dArray& points) {
    ON_3dPointArray array(points.length());
    for (int i = 0; i < points.length(); ++i)
        array.Append(ToOnPoint(points[i]));
    return array;
}

AcCmColor AttributesColorToColor(const ON_3dmObjectAttributes& attributes) {
    AcCmColor color;
    switch (attributes.ColorSource()) {
    case ON::color_from_layer:
    case ON::color_from_material:
        color.setColorMethod(AcCmEntityColor::kByLayer);
        break;
    case ON::color_from_object:
        color.setColorMethod(AcCmEntityColor::kByColor);
        color.setRGB(static_cast<Adesk::UInt8>(attributes.m_color.Red()),
                     static_cast<Adesk::UInt8>(attributes.m_color.Green()),
                     static_cast<Adesk::UInt8>(attributes.m_color.Blue()));
        break;
    case ON::color_from_parent:
        break;
    }
    return color;
}

int SetPointData(const ON_Point& point, AcDbPoint* entity) {
    entity->setPosition(ToGePoint(point.point));
    return 1;
}

int SetLineData(const ON_Line& line, AcDbLine* entity) {
    entity->setStartPoint(ToGePoint(line.from));
    entity->setEndPoint(ToGePoint(line.to));
    return 1;
}

int SetCircleData(const ON_Circle& circle, AcDbCircle* entity) {
    entity->setCenter(ToGePoint(circle.Center()));
    entity->setRadius(circle.Radius());
    entity->setNormal(ToGeVector(circle.Normal()));
    return 1;
}

int SetArcData(const ON_Arc& arc, AcDbArc* entity) {
    // The host measures an arc's angles about its normal from the direction
    // DXF's arbitrary axis algorithm derives from the normal, not from the
    // plane's own x axis: only the start point, the normal and the sweep
    // carry over.
    const AcGePoint3d center = ToGePoint(arc.Center());
    const AcGeVector3d u = (ToGePoint(arc.StartPoint()) - center).normal(AcGeContext::gTol);
    const AcGeVector3d normal = ToGeVector(arc.Normal()).normal(AcGeContext::gTol);
    const double limit = 1.0 / 64.0;
    const AcGeVector3d world = std::fabs(normal.x) < limit && std::fabs(normal.y) < limit
                                   ? AcGeVector3d::kYAxis
                                   : AcGeVector3d::kZAxis;
    const AcGeVector3d reference = world.crossProduct(normal).normal(AcGeContext::gTol);
    const double start = reference.angleTo(u, normal);
    const double sweep = arc.m_angle[1] - arc.m_angle[0];
    entity->setCenter(center);
    entity->setNormal(normal);
    entity->setRadius(arc.Radius());
    entity->setStartAngle(start);
    entity->setEndAngle(start + sweep);
    return 1;
}
