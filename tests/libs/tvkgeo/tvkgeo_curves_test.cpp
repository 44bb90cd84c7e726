// The geometry library's surfaces and shape tests, the shape tests at the
// border of their tolerance.
#include <gtest/gtest.h>

#include <cmath>

#include "TVKGeo.h"

namespace {

ON_NurbsCurve Degree1(std::initializer_list<ON_3dPoint> points) {
    ON_NurbsCurve curve;
    curve.CreateClampedUniformNurbs(3, 2, static_cast<int>(points.size()), points.begin());
    return curve;
}

ON_NurbsCurve ArcForm(const ON_Plane& plane, double radius, ON_Interval angle) {
    ON_NurbsCurve curve;
    if (std::fabs(angle.Length()) == 2 * ON_PI)
        ON_Circle(plane, radius).GetNurbForm(curve);
    else
        ON_Arc(ON_Circle(plane, radius), angle).GetNurbForm(curve);
    return curve;
}

TEST(TVKNurbsSurface, QuadAndTriangleSpanTheirCorners) {
    const ON_3dPoint a(0, 0, 0), b(4, 0, 0), c(4, 3, 1), d(0, 3, 1);
    ON_NurbsSurface quad, triangle;
    ASSERT_EQ(TVKNurbsSurface::CreateQuad(quad, a, b, c, d), 1);
    EXPECT_TRUE(quad.IsValid());
    EXPECT_EQ(quad.PointAt(0, 0), a);
    EXPECT_EQ(quad.PointAt(1, 0), b);
    EXPECT_EQ(quad.PointAt(1, 1), c);
    EXPECT_EQ(quad.PointAt(0, 1), d);
    EXPECT_EQ(quad.PointAt(0.5, 0.5), ON_3dPoint(2, 1.5, 0.5));
    ASSERT_EQ(TVKNurbsSurface::CreateTriangle(triangle, a, b, c), 1);
    EXPECT_EQ(triangle.PointAt(0.5, 1), c);
    EXPECT_EQ(triangle.PointAt(0.5, 0), ON_3dPoint(2, 0, 0));
    EXPECT_EQ(TVKNurbsSurface::CreateQuad(quad, a, b, c, ON_3dPoint::UnsetPoint), 0);
    EXPECT_EQ(quad.PointAt(0, 1), d);
}

// One answer per shape and curve, in the order AddCurve asks.
TEST(TVKCurve, RecognisesEachShapeOnly) {
    const ON_Plane tilted(ON_3dPoint(1, 2, 3), ON_3dVector(1, 2, 2));
    struct Case {
        const char* name;
        ON_NurbsCurve curve;
        int line, circle, arc, polyline;
    };
    const Case cases[] = {
        {"two points", Degree1({{0, 0, 0}, {3, 4, 5}}), 1, 0, 0, 1},
        {"collinear, in order", Degree1({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}), 1, 0, 0, 1},
        {"collinear, back and forth", Degree1({{0, 0, 0}, {3, 3, 3}, {1, 1, 1}}), 0, 0, 0, 1},
        {"bent", Degree1({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 0, 0, 0, 1},
        {"circle", ArcForm(tilted, 2.5, {0, 2 * ON_PI}), 0, 1, 1, 0},
        {"arc", ArcForm(tilted, 2.5, {0.5, 3.5}), 0, 0, 1, 0},
        {"half", ArcForm(ON_Plane::World_xy, 1, {0, ON_PI}), 0, 0, 1, 0},
        {"ellipse",
         [] {
             ON_NurbsCurve c;
             ON_Ellipse(ON_Plane::World_xy, 2, 1).GetNurbForm(c);
             return c;
         }(),
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ON_Line line;
        ON_Circle circle;
        ON_Arc arc;
        ON_Polyline polyline;
        EXPECT_EQ(TVKCurve::IsLine(&c.curve, line), c.line) << c.name;
        EXPECT_EQ(TVKCurve::IsCircle(&c.curve, circle), c.circle) << c.name;
        EXPECT_EQ(TVKCurve::IsArc(&c.curve, arc), c.arc) << c.name;
        EXPECT_EQ(TVKCurve::IsPolyline(&c.curve, polyline), c.polyline) << c.name;
    }
    ON_Line none;
    EXPECT_EQ(TVKCurve::IsLine(nullptr, none), 0);
}

// What the shapes hold: the line from start to end, the circle or arc with
// its centre, radius, the normal it turns about and its start on the x axis.
TEST(TVKCurve, ShapesRunAsTheCurve) {
    const ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 0, -1));
    const ON_NurbsCurve arcCurve = ArcForm(plane, 2, {0.25, 2.0});
    ON_Arc arc;
    ASSERT_EQ(TVKCurve::IsArc(&arcCurve, arc), 1);
    EXPECT_LT(arc.Center().DistanceTo(plane.origin), 1e-12);
    EXPECT_NEAR(arc.Radius(), 2, 1e-12);
    EXPECT_LT((arc.Normal() - plane.zaxis).Length(), 1e-12);
    EXPECT_NEAR(arc.AngleRadians(), 1.75, 1e-12);
    EXPECT_LT(arc.StartPoint().DistanceTo(arcCurve.PointAtStart()), 1e-12);
    EXPECT_LT(arc.EndPoint().DistanceTo(arcCurve.PointAtEnd()), 1e-12);

    ON_NurbsCurve reversed = Degree1({{5, 0, 0}, {0, 0, 0}});
    ON_Line line;
    ASSERT_EQ(TVKCurve::IsLine(&reversed, line), 1);
    EXPECT_EQ(line.from, ON_3dPoint(5, 0, 0));
    EXPECT_EQ(line.to, ON_3dPoint(0, 0, 0));
}

// A control point off the line by half the tolerance passes, by twice it
// fails; a circle lifted out of its plane passes at a tenth of the
// tolerance and fails at ten times it (a lift spreads over a span, and the
// plane through three of the curve's points takes up part of it). The
// tolerance grows with the curve's coordinates.
TEST(TVKCurve, ToleranceBorders) {
    for (const double scale : {1.0, 1e4}) {
        const double tol = TVKCurve::kShapeTolerance * scale;
        for (const double off : {0.5, 2.0}) {
            ON_NurbsCurve line = Degree1({{0, 0, 0}, {0.5 * scale, off * tol, 0}, {scale, 0, 0}});
            ON_Line l;
            EXPECT_EQ(TVKCurve::IsLine(&line, l), off < 1 ? 1 : 0) << scale << " " << off;
        }
        for (const double off : {0.1, 10.0}) {
            ON_NurbsCurve circle = ArcForm(ON_Plane::World_xy, scale, {0, 2 * ON_PI});
            ON_3dPoint top;
            circle.GetCV(2, top);
            circle.SetCV(2, top + ON_3dVector(0, 0, off * tol));
            ON_Circle c;
            EXPECT_EQ(TVKCurve::IsCircle(&circle, c), off < 1 ? 1 : 0) << scale << " " << off;
        }
    }
}

} // namespace
