// The value conversions, the point and curve readers and the geometry
// writers: the cases where their rules decide something, as tables.
#include <cmath>
#include <memory>

#include "TVKGeo.h"
#include "convert_fixture.h"
#include "utilities.h"

namespace {

const double pi = ON_PI;

bool Near(const ON_3dPoint& a, const ON_3dPoint& b, double tol = 1e-12) {
    return a.DistanceTo(b) <= tol;
}

bool Near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-12) {
    return a.distanceTo(b) <= tol;
}

class CurveConversionTest : public ConvertTest {
  protected:
    // The model-space entities added since `before`, each opened for read
    // and handed to `look`.
    template <class T, class Look> void Added(size_t before, Look look) {
        const std::vector<AcDbObjectId> ids = ModelSpace();
        ASSERT_EQ(ids.size(), before + 1);
        T* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, ids.back(), AcDb::kForRead), Acad::eOk);
        look(*entity);
        entity->close();
    }
    std::vector<std::wstring> ClassesOfModelSpace() {
        std::vector<std::wstring> names;
        for (const AcDbObjectId& id : ModelSpace())
            names.push_back(GetEntityClassName(id).GetString());
        return names;
    }
    const CString layer = L"Curves";
    const AcCmColor color = RgbToColor(0x1E140A);
};

TEST_F(CurveConversionTest, MatricesPointArraysAndColours) {
    const ON_Xform shift = ON_Xform::TranslationTransformation(ON_3dVector(1, 2, 3));
    const AcGeMatrix3d matrix = XformToMatrix(shift);
    EXPECT_EQ(matrix(0, 3), 1);
    EXPECT_EQ(matrix(1, 3), 2);
    EXPECT_EQ(matrix(2, 3), 3);
    EXPECT_EQ(matrix(3, 0), 0);
    const ON_Xform back = MatrixToXform(matrix);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(back.m_xform[i][j], shift.m_xform[i][j]) << i << j;

    EXPECT_EQ(ToOnPointArray(AcGePoint3dArray()).Count(), 0);
    AcGePoint3dArray points;
    points.append(AcGePoint3d(1, 2, 3));
    points.append(AcGePoint3d(-4, 5, 6));
    const ON_3dPointArray converted = ToOnPointArray(points);
    ASSERT_EQ(converted.Count(), 2);
    EXPECT_EQ(converted[1], ON_3dPoint(-4, 5, 6));

    ON_3dmObjectAttributes attributes;
    attributes.m_color = ON_Color(10, 20, 30);
    struct Case {
        ON::object_color_source source;
        AcCmEntityColor::ColorMethod method;
    };
    for (const Case c : {Case{ON::color_from_layer, AcCmEntityColor::kByLayer},
                         Case{ON::color_from_object, AcCmEntityColor::kByColor},
                         Case{ON::color_from_material, AcCmEntityColor::kByLayer},
                         Case{ON::color_from_parent, AcCmColor().colorMethod()}}) {
        attributes.SetColorSource(c.source);
        const AcCmColor result = AttributesColorToColor(attributes);
        EXPECT_EQ(result.colorMethod(), c.method) << c.source;
        if (c.source == ON::color_from_object) {
            EXPECT_EQ(result.red(), 10);
            EXPECT_EQ(result.green(), 20);
            EXPECT_EQ(result.blue(), 30);
        } else if (c.source == ON::color_from_parent) {
            EXPECT_EQ(result, AcCmColor());
        }
    }
}

// The start angle is measured from the arbitrary axis direction of the
// normal: the branches of the algorithm, its strict 1/64 test, and the
// arc the host then draws, which runs where the openNURBS arc ran.
TEST_F(CurveConversionTest, SetArcDataMeasuresFromTheArbitraryAxis) {
    const double a = 1.0 / 64, b = 0.015;
    struct Case {
        const char* name;
        ON_3dVector normal, xaxis;
        ON_Interval angle;
        double start, end;
    };
    const Case cases[] = {
        {"world xy", {0, 0, 1}, {1, 0, 0}, {0, 0.5 * pi}, 0, 0.5 * pi},
        {"turned round", {0, 0, -1}, {1, 0, 0}, {0, 0.5 * pi}, pi, 1.5 * pi},
        {"vertical", {1, 0, 0}, {0, 0, 1}, {0, 1}, 0.5 * pi, 0.5 * pi + 1},
        {"x exactly 1/64: world z", {a, 0, std::sqrt(1 - a * a)}, {0, 1, 0}, {0, 1}, 0, 1},
        {"x 0.015: world y", {b, 0, std::sqrt(1 - b * b)}, {0, 1, 0}, {0, 1}, 0.5 * pi, 0.5 * pi + 1},
        {"across the seam", {0, 0, 1}, {0, -1, 0}, {0, pi}, 1.5 * pi, 0.5 * pi},
    };
    for (const Case& c : cases) {
        ON_Plane plane(ON_3dPoint(1, 2, 3), c.xaxis, ON_CrossProduct(c.normal, c.xaxis));
        const ON_Arc arc(ON_Circle(plane, 2), c.angle);
        AcDbArc entity;
        EXPECT_EQ(SetArcData(arc, &entity), 1);
        EXPECT_NEAR(entity.startAngle(), c.start, 1e-12) << c.name;
        EXPECT_NEAR(entity.endAngle(), c.end, 1e-12) << c.name;
        EXPECT_TRUE(entity.normal().isEqualTo(ToGeVector(c.normal))) << c.name;
        AcGePoint3d start, end;
        entity.getStartPoint(start);
        entity.getEndPoint(end);
        EXPECT_TRUE(Near(ToOnPoint(start), arc.StartPoint())) << c.name;
        EXPECT_TRUE(Near(ToOnPoint(end), arc.EndPoint())) << c.name;
    }
}

TEST_F(CurveConversionTest, LinesRaysAndConstructionLines) {
    AcDbRay ray;
    ray.setBasePoint(AcGePoint3d(1, 2, 3));
    ray.setUnitDir(AcGeVector3d(0, 0, 2));
    ON_LineCurve curve;
    EXPECT_EQ(RayToCurve(&ray, curve), 1);
    EXPECT_EQ(curve.m_line.from, ON_3dPoint(1, 2, 3));
    EXPECT_EQ(curve.m_line.to, ON_3dPoint(1, 2, 4));

    AcDbXline xline;
    xline.setBasePoint(AcGePoint3d(4, 5, 6));
    xline.setUnitDir(AcGeVector3d(3, 4, 0));
    EXPECT_EQ(XlineToCurve(&xline, curve), 1);
    EXPECT_TRUE(Near(curve.m_line.from, ON_3dPoint(4.6, 5.8, 6)));
    EXPECT_TRUE(Near(curve.m_line.to, ON_3dPoint(3.4, 4.2, 6)));

    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
    EXPECT_EQ(LineToCurve(&line, curve), 1);
    EXPECT_EQ(curve.Domain()[1], 5);
    AcDbPoint point(AcGePoint3d(7, 8, 9));
    ON_Point onPoint;
    EXPECT_EQ(PointEntityToPoint(&point, onPoint), 1);
    EXPECT_EQ(onPoint.point, ON_3dPoint(7, 8, 9));
}

// Circles start on the x axis openNURBS picks for the normal; arcs run
// counter-clockwise about the normal from the host's start point to its end.
TEST_F(CurveConversionTest, CirclesAndArcs) {
    AcDbArc quarter(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1, 0, 0.5 * pi);
    ON_ArcCurve curve;
    EXPECT_EQ(ArcToCurve(&quarter, curve), 1);
    EXPECT_TRUE(Near(curve.PointAtStart(), ON_3dPoint(1, 0, 0)));
    EXPECT_TRUE(Near(curve.PointAtEnd(), ON_3dPoint(0, 1, 0)));
    EXPECT_TRUE(
        Near(curve.PointAt(curve.Domain().ParameterAt(0.5)), ON_3dPoint(std::sqrt(0.5), std::sqrt(0.5), 0)));

    const AcGeVector3d tilted(1, -2, 2);
    AcDbArc arc(AcGePoint3d(1, 2, 3), tilted, 2, 5.5, 1.0);
    EXPECT_EQ(ArcToCurve(&arc, curve), 1);
    for (const double f : {0.0, 0.3, 1.0}) {
        double s = 0, e = 0;
        arc.getStartParam(s);
        arc.getEndParam(e);
        AcGePoint3d host;
        arc.getPointAtParam(s + f * (e - s), host);
        EXPECT_TRUE(Near(curve.PointAt(curve.Domain().ParameterAt(f)), ToOnPoint(host))) << f;
    }

    AcDbCircle circle(AcGePoint3d(1, 2, 3), tilted, 2);
    EXPECT_EQ(CircleToCurve(&circle, curve), 1);
    EXPECT_TRUE(curve.IsClosed());
    const ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, -2, 2));
    EXPECT_TRUE(Near(curve.PointAtStart(), plane.origin + plane.xaxis * 2));
}

// Lightweight polylines: closed adds the first point again, a bulge is a
// chord in the polyline curve and an arc in the composite curve, which is
// appended to; 2D polylines take their elevation as z.
TEST_F(CurveConversionTest, Polylines) {
    AcDbPolyline lw;
    const AcGePoint2d corners[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (unsigned int i = 0; i < 4; ++i)
        lw.addVertexAt(i, corners[i], i == 0 ? 1.0 : 0.0);
    ON_PolylineCurve chords;
    EXPECT_EQ(LwPolylineToCurve(&lw, chords), 1);
    EXPECT_EQ(chords.PointCount(), 4);
    EXPECT_TRUE(Near(chords.PointAt(0.5), ON_3dPoint(1, 0, 0)));
    lw.setClosed(true);
    EXPECT_EQ(LwPolylineToCurve(&lw, chords), 1);
    ASSERT_EQ(chords.PointCount(), 5);
    EXPECT_EQ(chords.Point(4), chords.Point(0));

    ON_PolyCurve segments;
    EXPECT_EQ(LwPolylineToPolyCurve(&lw, segments), 1);
    ASSERT_EQ(segments.Count(), 4);
    EXPECT_NE(dynamic_cast<const ON_ArcCurve*>(segments.SegmentCurve(0)), nullptr);
    const ON_Curve* bulge = segments.SegmentCurve(0);
    EXPECT_TRUE(Near(bulge->PointAt(bulge->Domain().ParameterAt(0.5)), ON_3dPoint(1, -1, 0)));
    EXPECT_EQ(LwPolylineToPolyCurve(&lw, segments), 1);
    EXPECT_EQ(segments.Count(), 8);
    AcDbPolyline empty;
    EXPECT_EQ(LwPolylineToPolyCurve(&empty, segments), 1);
    EXPECT_EQ(segments.Count(), 8);

    AcGePoint3dArray positions;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 9), AcGePoint3d(1, 0, -3), AcGePoint3d(1, 1, 0)})
        positions.append(p);
    auto* flat = new AcDb2dPolyline(AcDb::k2dSimplePoly, positions, 5);
    append(flat);
    AcDb2dPolyline* read = nullptr;
    ASSERT_EQ(acdbOpenObject(read, ModelSpace().back(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(Polyline2dToCurve(read, chords), 1);
    read->close();
    ASSERT_EQ(chords.PointCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chords.Point(i).z, 5) << i;

    auto* ring = new AcDb3dPolyline(AcDb::k3dSimplePoly, AcGePoint3dArray(), true);
    append(ring);
    AcDb3dPolyline* none = nullptr;
    ASSERT_EQ(acdbOpenObject(none, ModelSpace().back(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(Polyline3dToCurve(none, chords), 1);
    none->close();
    EXPECT_EQ(chords.PointCount(), 0);
}

// The knots openNURBS keeps are the host's without the ends; the weights
// of a rational spline stay with it.
TEST_F(CurveConversionTest, SplinesHandTheirKnotsOver) {
    AcGePoint3dArray points;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(3, 1, 1),
                                 AcGePoint3d(4, 4, 0), AcGePoint3d(6, 0, 2)})
        points.append(p);
    AcGeDoubleArray knots, weights;
    for (double k : {0.0, 0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0, 1.0})
        knots.append(k);
    for (double w : {1.0, 2.0, 0.5, 1.0, 1.0})
        weights.append(w);
    AcDbSpline spline;
    ASSERT_EQ(spline.setNurbsData(3, true, false, false, points, knots, weights), Acad::eOk);
    ON_NurbsCurve curve;
    EXPECT_EQ(SplineToCurve(&spline, curve), 1);
    EXPECT_EQ(curve.Order(), 4);
    EXPECT_EQ(curve.CVCount(), 5);
    ASSERT_EQ(curve.KnotCount(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(curve.Knot(k), knots[k + 1]) << k;
    for (int i = 0; i < 5; ++i) {
        ON_3dPoint p;
        curve.GetCV(i, p);
        EXPECT_TRUE(Near(p, ToOnPoint(points[i]))) << i;
        EXPECT_EQ(curve.Weight(i), weights[i]) << i;
    }
    for (const double t : {0.1, 0.4, 0.77}) {
        AcGePoint3d host;
        spline.getPointAtParam(t, host);
        EXPECT_TRUE(Near(curve.PointAt(t), ToOnPoint(host))) << t;
    }

    AcDbSpline null;
    ON_NurbsCurve empty;
    EXPECT_EQ(SplineToCurve(&null, empty), 1);
    EXPECT_EQ(empty.CVCount(), 0);
}

// The whole ellipse is openNURBS's NURBS form; an elliptical arc across the
// seam runs from the host's start point to its end point over its
// parameters, and lies on the ellipse.
TEST_F(CurveConversionTest, EllipsesAndEllipticalArcs) {
    const AcGePoint3d center(1, 2, 3);
    const AcGeVector3d normal = AcGeVector3d(1, 2, 2).normal(), major(2, -2, 1);
    AcDbEllipse whole(center, normal, major, 0.4);
    ON_NurbsCurve curve;
    EXPECT_EQ(EllipseToCurve(&whole, curve), 1);
    EXPECT_EQ(curve.CVCount(), 9);
    EXPECT_TRUE(curve.IsClosed());

    AcDbEllipse arc(center, normal, major, 0.4, 5.0, 1.0);
    EXPECT_EQ(EllipseToCurve(&arc, curve), 1);
    AcGePoint3d start, end;
    arc.getStartPoint(start);
    arc.getEndPoint(end);
    EXPECT_TRUE(Near(curve.PointAtStart(), ToOnPoint(start)));
    EXPECT_TRUE(Near(curve.PointAtEnd(), ToOnPoint(end)));
    EXPECT_NEAR(curve.Domain()[0], arc.startParam(), 1e-12);
    EXPECT_NEAR(curve.Domain()[1], arc.endParam(), 1e-12);
    const ON_Plane plane(ToOnPoint(center), ToOnVector(major), ToOnVector(arc.minorAxis()));
    for (int i = 0; i <= 20; ++i) {
        double s = 0, t = 0;
        plane.ClosestPointTo(curve.PointAt(curve.Domain().ParameterAt(i / 20.0)), &s, &t);
        EXPECT_NEAR(s * s / major.lengthSqrd() + t * t / arc.minorAxis().lengthSqrd(), 1.0, 1e-13) << i;
    }
}

TEST_F(CurveConversionTest, ArcsOfAFullTurnBecomeCircles) {
    const ON_Circle circle(ON_Plane(ON_3dPoint(1, 1, 1), ON_3dVector(0, 1, 1)), 3);
    EXPECT_EQ(AddArc(ON_Arc(circle, 2 * pi), layer, color), 1);
    EXPECT_EQ(AddArc(ON_Arc(circle, 2 * pi - 1e-6), layer, color), 1);
    EXPECT_EQ(ClassesOfModelSpace(), (std::vector<std::wstring>{L"AcDbCircle", L"AcDbArc"}));
    EXPECT_EQ(GetEntityLayer(ModelSpace()[0]), CString(L"Curves"));
    EXPECT_EQ(GetEntityRgb(ModelSpace()[1]), 0x1E140A);
}

// Closed by openNURBS's rule with tolerance 0: the repeated point goes and
// the polyline is made closed.
TEST_F(CurveConversionTest, PolylinesDropTheirRepeatedPoint) {
    struct Case {
        std::vector<ON_3dPoint> points;
        size_t vertices;
        bool closed;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 4, true},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 3, true},
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 3, false},
        {{{0, 0, 0}, {1, 0, 0}}, 2, false},
    };
    for (const Case& c : cases) {
        ON_Polyline polyline;
        for (const ON_3dPoint& p : c.points)
            polyline.Append(p);
        AcDb3dPolyline entity;
        EXPECT_EQ(PolylineTo3dPolyline(polyline, &entity), 1);
        EXPECT_EQ(entity.subObjects().ids().size(), c.vertices) << c.points.size();
        EXPECT_EQ(entity.isClosed() == Adesk::kTrue, c.closed) << c.points.size();
    }
}

// openNURBS's knots gain their first and last again; weights and the
// control points' Euclidean places pass; a curve the host refuses leaves the
// spline null.
TEST_F(CurveConversionTest, CurveToSplineHandsTheKnotsOver) {
    const ON_3dPoint four[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    ON_NurbsCurve cubic;
    ASSERT_TRUE(cubic.CreateClampedUniformNurbs(3, 4, 4, four));
    const ON_3dPoint two[2] = {{0, 0, 0}, {5, 1, 0}};
    ON_NurbsCurve linear;
    ASSERT_TRUE(linear.CreateClampedUniformNurbs(3, 2, 2, two));
    ON_NurbsCurve rational = cubic;
    rational.SetWeight(1, 4.0);
    struct Case {
        const char* name;
        const ON_NurbsCurve& curve;
        std::vector<double> knots, weights;
    };
    const Case cases[] = {{"cubic", cubic, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1}},
                          {"degree 1", linear, {0, 0, 1, 1}, {1, 1}},
                          {"rational", rational, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 4, 1, 1}}};
    for (const Case& c : cases) {
        AcDbSpline spline;
        EXPECT_EQ(CurveToSpline(c.curve, &spline), 1) << c.name;
        int degree = 0;
        Adesk::Boolean isRational, closed, periodic;
        AcGePoint3dArray points;
        AcGeDoubleArray knots, weights;
        double tol1 = 0, tol2 = 0;
        spline.getNurbsData(degree, isRational, closed, periodic, points, knots, weights, tol1, tol2);
        EXPECT_EQ(degree, c.curve.Degree()) << c.name;
        ASSERT_EQ(knots.length(), static_cast<int>(c.knots.size())) << c.name;
        for (int k = 0; k < knots.length(); ++k)
            EXPECT_EQ(knots[k], c.knots[k]) << c.name << " " << k;
        for (int i = 0; i < points.length(); ++i) {
            ON_3dPoint p;
            c.curve.GetCV(i, p);
            EXPECT_TRUE(Near(ToOnPoint(points[i]), p)) << c.name << " " << i;
        }
        if (isRational) {
            ASSERT_EQ(weights.length(), static_cast<int>(c.weights.size()));
            for (int i = 0; i < weights.length(); ++i)
                EXPECT_EQ(weights[i], c.weights[i]) << c.name << " " << i;
        }
        EXPECT_EQ(isRational == Adesk::kTrue, c.curve.IsRational()) << c.name;
        EXPECT_EQ(tol1, 0.0);
    }

    ON_NurbsCurve backwards = cubic;
    backwards.SetKnot(1, 2.0);
    AcDbSpline refused;
    EXPECT_EQ(CurveToSpline(backwards, &refused), 0);
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(LastConversionErrorText(), CString(L"Enable to create Spline"));
}

// AddCurve writes the simplest entity for each shape.
TEST_F(CurveConversionTest, AddCurveWritesTheSimplestEntity) {
    const ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 1));
    ON_NurbsCurve line, circle, arc, polyline, ellipse;
    ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)).GetNurbForm(line);
    ON_Circle(plane, 2).GetNurbForm(circle);
    ON_Arc(ON_Circle(plane, 2), ON_Interval(0.5, 2.5)).GetNurbForm(arc);
    ON_3dPointArray corners;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)})
        corners.Append(p);
    ON_PolylineCurve(corners).GetNurbForm(polyline);
    ON_Ellipse(plane, 3, 1).GetNurbForm(ellipse);
    ON_ClassArray<ON_NurbsCurve> curves;
    for (const ON_NurbsCurve* c : {&line, &circle, &arc, &polyline, &ellipse})
        curves.Append(*c);
    EXPECT_EQ(AddCurves(curves, layer, color), 1);
    EXPECT_EQ(ClassesOfModelSpace(), (std::vector<std::wstring>{L"AcDbLine", L"AcDbCircle", L"AcDbArc",
                                                                L"AcDb3dPolyline", L"AcDbSpline"}));
    AcDbArc* written = nullptr;
    ASSERT_EQ(acdbOpenObject(written, ModelSpace()[2], AcDb::kForRead), Acad::eOk);
    AcGePoint3d start;
    written->getStartPoint(start);
    written->close();
    EXPECT_TRUE(Near(ToOnPoint(start), arc.PointAtStart(), 1e-10));

    EXPECT_EQ(AddLine(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6), layer, color), 1);
    EXPECT_EQ(AddLine(ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6)), layer, color), 1);
    AcDbLine *a = nullptr, *b = nullptr;
    ASSERT_EQ(acdbOpenObject(a, ModelSpace()[5], AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(b, ModelSpace()[6], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(a->startPoint(), b->startPoint());
    EXPECT_EQ(a->endPoint(), b->endPoint());
    a->close();
    b->close();
}

// What the drawing refuses or the host cannot make is not left behind:
// nothing is added, the writer says 0 and why; the array forms write the
// rest.
TEST_F(CurveConversionTest, WhatCannotBeAddedIsNotLeftBehind) {
    EXPECT_EQ(AddPoint(ON_3dPoint(1, 2, 3), L"bad<layer", color), 0);
    EXPECT_EQ(LastConversionErrorText(), ErrorStatusText(Acad::eInvalidSymbolTableName));
    EXPECT_TRUE(ModelSpace().empty());

    ON_NurbsCurve good, bad;
    const ON_3dPoint four[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    good.CreateClampedUniformNurbs(3, 4, 4, four);
    bad = good;
    bad.SetKnot(1, 2.0);
    ON_ClassArray<ON_NurbsCurve> curves;
    curves.Append(bad);
    curves.Append(good);
    SetLastConversionErrorText(L"");
    EXPECT_EQ(AddCurves(curves, layer, color), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"Enable to create Spline"));
    EXPECT_EQ(ClassesOfModelSpace(), std::vector<std::wstring>{L"AcDbSpline"});

    ON_3dPointArray one;
    one.Append(ON_3dPoint(1, 1, 1));
    EXPECT_EQ(AddFitSpline(one, layer, color), 0);
    ON_3dPointArray fit = one;
    fit.Append(ON_3dPoint(2, 3, 1));
    fit.Append(ON_3dPoint(4, 2, 0));
    EXPECT_EQ(AddFitSpline(fit, layer, color), 1);
    ASSERT_EQ(ModelSpace().size(), 2u);
    AcDbSpline* spline = nullptr;
    ASSERT_EQ(acdbOpenObject(spline, ModelSpace()[1], AcDb::kForRead), Acad::eOk);
    AcGePoint3d start, end;
    spline->getStartPoint(start);
    spline->getEndPoint(end);
    spline->close();
    EXPECT_TRUE(Near(start, AcGePoint3d(1, 1, 1)));
    EXPECT_TRUE(Near(end, AcGePoint3d(4, 2, 0)));
}

} // namespace
