// Writers of openNURBS geometry into the drawing: points, lines, circles,
// arcs, 3D polylines and splines, and any NURBS curve as the simplest host
// entity that draws it.
#include <memory>

#include "TVKGeo.h"
#include "convert_internal.h"

namespace {

// Appends and closes the new entity; a refusal becomes the module's
// last-error text and the result 0.
int Add(std::unique_ptr<AcDbEntity> entity, const CString& layer, const AcCmColor& color) {
    const Acad::ErrorStatus es = AppendOrDelete(std::move(entity), layer, color);
    if (es == Acad::eOk) return 1;
    ConversionErrorText = ErrorStatusText(es);
    return 0;
}

// Every element in index order with the same layer and colour; 0 when one
// of them could not be added.
template <class Array, class Writer>
int AddEach(const Array& shapes, const CString& layer, const AcCmColor& color, Writer writer) {
    int result = 1;
    for (int i = 0; i < shapes.Count(); ++i)
        result &= writer(shapes[i], layer, color);
    return result;
}

int NullSpline() {
    ConversionErrorText = L"Enable to create Spline";
    return 0;
}

} // namespace

int AddPoint(const ON_3dPoint& point, const CString& layer, const AcCmColor& color) {
    return Add(std::make_unique<AcDbPoint>(ToGePoint(point)), layer, color);
}

int AddPoints(const ON_3dPointArray& points, const CString& layer, const AcCmColor& color) {
    return AddEach(points, layer, color, AddPoint);
}

int AddLine(const ON_Line& line, const CString& layer, const AcCmColor& color) {
    auto entity = std::make_unique<AcDbLine>();
    SetLineData(line, entity.get());
    return Add(std::move(entity), layer, color);
}

int AddLine(const ON_3dPoint& from, const ON_3dPoint& to, const CString& layer, const AcCmColor& color) {
    return AddLine(ON_Line(from, to), layer, color);
}

int AddLines(const ON_SimpleArray<ON_Line>& lines, const CString& layer, const AcCmColor& color) {
    return AddEach(lines, layer, color, [](const ON_Line& line, const CString& l, const AcCmColor& c) {
        return AddLine(line, l, c);
    });
}

int AddCircle(const ON_Circle& circle, const CString& layer, const AcCmColor& color) {
    auto entity = std::make_unique<AcDbCircle>();
    SetCircleData(circle, entity.get());
    return Add(std::move(entity), layer, color);
}

int AddCircles(const ON_SimpleArray<ON_Circle>& circles, const CString& layer, const AcCmColor& color) {
    return AddEach(circles, layer, color, AddCircle);
}

int AddArc(const ON_Arc& arc, const CString& layer, const AcCmColor& color) {
    if (arc.IsCircle()) return AddCircle(arc, layer, color);
    auto entity = std::make_unique<AcDbArc>();
    SetArcData(arc, entity.get());
    return Add(std::move(entity), layer, color);
}

int AddArcs(const ON_SimpleArray<ON_Arc>& arcs, const CString& layer, const AcCmColor& color) {
    return AddEach(arcs, layer, color, AddArc);
}

int PolylineTo3dPolyline(const ON_Polyline& polyline, AcDb3dPolyline* entity) {
    ON_Polyline points = polyline;
    const bool closed = polyline.IsClosed(0.0);
    if (closed) points.Remove();
    for (int i = 0; i < points.Count(); ++i)
        AppendPolylineVertex(entity, ToGePoint(points[i]));
    if (closed) entity->makeClosed();
    return 1;
}

int AddPolyline(const ON_Polyline& polyline, const CString& layer, const AcCmColor& color) {
    auto entity = std::make_unique<AcDb3dPolyline>();
    PolylineTo3dPolyline(polyline, entity.get());
    return Add(std::move(entity), layer, color);
}

int AddPolylines(const ON_ClassArray<ON_Polyline>& polylines, const CString& layer, const AcCmColor& color) {
    return AddEach(polylines, layer, color, AddPolyline);
}

int CurveToSpline(const ON_NurbsCurve& curve, AcDbSpline* spline) {
    AcGePoint3dArray points(curve.CVCount());
    AcGeDoubleArray weights(curve.CVCount());
    for (int i = 0; i < curve.CVCount(); ++i) {
        ON_3dPoint point;
        curve.GetCV(i, point);
        points.append(ToGePoint(point));
        weights.append(curve.Weight(i));
    }
    // The host keeps the two end knots openNURBS leaves out.
    const int knotCount = curve.KnotCount();
    AcGeDoubleArray knots(knotCount + 2);
    if (knotCount > 0) {
        knots.append(curve.Knot(0));
        for (int k = 0; k < knotCount; ++k)
            knots.append(curve.Knot(k));
        knots.append(curve.Knot(knotCount - 1));
    }
    spline->setNurbsData(curve.Degree(), curve.IsRational(), curve.IsClosed(), curve.IsPeriodic(), points,
                         knots, weights, 0.0, 0.0);
    return spline->isNull() ? NullSpline() : 1;
}

int AddCurve(const ON_NurbsCurve& curve, const CString& layer, const AcCmColor& color) {
    ON_Line line;
    ON_Circle circle;
    ON_Arc arc;
    ON_Polyline polyline;
    if (TVKCurve::IsLine(&curve, line) == 1) return AddLine(line, layer, color);
    if (TVKCurve::IsCircle(&curve, circle) == 1) return AddCircle(circle, layer, color);
    if (TVKCurve::IsArc(&curve, arc) == 1) return AddArc(arc, layer, color);
    if (TVKCurve::IsPolyline(&curve, polyline) == 1) return AddPolyline(polyline, layer, color);
    auto spline = std::make_unique<AcDbSpline>();
    // A null spline draws nothing and would only damage the drawing.
    if (CurveToSpline(curve, spline.get()) == 0) return 0;
    return Add(std::move(spline), layer, color);
}

int AddCurves(const ON_ClassArray<ON_NurbsCurve>& curves, const CString& layer, const AcCmColor& color) {
    return AddEach(curves, layer, color, AddCurve);
}

int AddFitSpline(const ON_3dPointArray& points, const CString& layer, const AcCmColor& color) {
    AcGePoint3dArray fitPoints(points.Count());
    for (int i = 0; i < points.Count(); ++i)
        fitPoints.append(ToGePoint(points[i]));
    auto spline = std::make_unique<AcDbSpline>(fitPoints, 4, 0.0);
    if (spline->isNull()) return NullSpline();
    return Add(std::move(spline), layer, color);
}
