// openNURBS's curves where openNURBS itself cannot be asked through
// rhino3dm (compare_curves_with_rhino3dm.js asks it the rest): ellipses of
// two radii, evaluation with derivatives, composite curves, and what the
// NURBS curve refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "opennurbs.h"

namespace {

// The ellipse's NURBS form lies on the ellipse, runs over 0 to 2 pi with
// knots at quarter turns, and passes the axis points at the knots.
TEST(OpenNurbsCurves, EllipseNurbsFormIsTheEllipse) {
    const ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 1, 0), ON_3dVector(-1, 1, 2));
    const ON_Ellipse ellipse(plane, 4, 1.5);
    ON_NurbsCurve form;
    ASSERT_EQ(ellipse.GetNurbForm(form), 2);
    EXPECT_EQ(form.CVCount(), 9);
    EXPECT_EQ(form.Order(), 3);
    EXPECT_TRUE(form.IsRational());
    EXPECT_TRUE(form.IsValid());
    EXPECT_TRUE(form.IsClosed());
    EXPECT_DOUBLE_EQ(form.Domain()[1], 2 * ON_PI);
    for (int q = 0; q <= 4; ++q)
        EXPECT_LT(form.PointAt(q * 0.5 * ON_PI).DistanceTo(ellipse.PointAt(q * 0.5 * ON_PI)), 1e-14) << q;
    for (int i = 0; i < 100; ++i) {
        double s = 0, t = 0;
        plane.ClosestPointTo(form.PointAt(i * 2 * ON_PI / 100), &s, &t);
        EXPECT_NEAR((s / 4) * (s / 4) + (t / 1.5) * (t / 1.5), 1.0, 1e-14) << i;
    }
    ON_NurbsCurve untouched = form;
    EXPECT_EQ(ON_Ellipse(plane, 4, 0).GetNurbForm(untouched), 0);
    EXPECT_EQ(untouched.CVCount(), 9);
}

// First derivatives against differences of points, rational and not, at a
// knot from either side.
TEST(OpenNurbsCurves, DerivativesMatchDifferences) {
    ON_NurbsCurve curve(3, true, 4, 6);
    const double cv[6][4] = {{0, 0, 0, 1},          {2, 6, 2, 2}, {4, -1, 0, 1},
                             {1.5, 0.5, 0.75, 0.5}, {6, 2, 3, 1}, {7, 0, 0, 1}};
    const double knots[] = {0, 0, 0, 1, 3, 3.5, 3.5, 3.5};
    for (int i = 0; i < 6; ++i)
        curve.SetCV(i, ON_4dPoint(cv[i][0], cv[i][1], cv[i][2], cv[i][3]));
    for (int k = 0; k < 8; ++k)
        curve.SetKnot(k, knots[k]);
    ASSERT_TRUE(curve.IsValid());
    const double h = 1e-6;
    for (double t : {0.3, 1.0, 2.2, 3.4}) {
        ON_3dPoint p;
        ON_3dVector below, above;
        ASSERT_TRUE(curve.Ev1Der(t, p, below, -1));
        ASSERT_TRUE(curve.Ev1Der(t, p, above, 1));
        const ON_3dVector backward = (p - curve.PointAt(t - h)) * (1 / h);
        const ON_3dVector forward = (curve.PointAt(t + h) - p) * (1 / h);
        EXPECT_LT((below - backward).Length(), 1e-4 * below.Length()) << t;
        EXPECT_LT((above - forward).Length(), 1e-4 * above.Length()) << t;
    }
    // SetWeight keeps the point where it is.
    ON_3dPoint before, after;
    curve.GetCV(2, before);
    ASSERT_TRUE(curve.SetWeight(2, 3.0));
    curve.GetCV(2, after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(curve.Weight(2), 3.0);
}

// Fewer points than the order, or an order below 2, make no curve: what
// the output held stays.
TEST(OpenNurbsCurves, ClampedUniformRefusesTooFewPoints) {
    const ON_3dPoint points[3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    ON_NurbsCurve curve;
    EXPECT_FALSE(curve.CreateClampedUniformNurbs(3, 4, 3, points));
    EXPECT_EQ(curve.CVCount(), 0);
    EXPECT_FALSE(curve.CreateClampedUniformNurbs(3, 1, 3, points));
    ASSERT_TRUE(curve.CreateClampedUniformNurbs(3, 3, 3, points, 2.0));
    EXPECT_FALSE(curve.CreateClampedUniformNurbs(3, 4, 3, points));
    EXPECT_EQ(curve.Order(), 3);
    EXPECT_EQ(curve.Knot(3), 2.0);
}

// A composite curve owns its segments, deep-copies them, and runs over
// their domains laid end to end.
TEST(OpenNurbsCurves, PolyCurveRunsSegmentBySegment) {
    ON_PolyCurve poly;
    ASSERT_TRUE(poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0))));
    ASSERT_TRUE(poly.Append(
        new ON_ArcCurve(ON_Arc(ON_Circle(ON_3dPoint(3, 5, 0), 1), ON_Interval(-0.5 * ON_PI, 0)))));
    ON_LineCurve* empty = new ON_LineCurve(ON_Line(), 1, 1);
    EXPECT_FALSE(poly.Append(empty));
    delete empty;
    const ON_PolyCurve copy = poly;
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.SegmentCurve(0), poly.SegmentCurve(0));
    const ON_Interval second = copy.SegmentDomain(1);
    EXPECT_DOUBLE_EQ(second[0], 5);
    EXPECT_DOUBLE_EQ(second[1], 5 + 0.5 * ON_PI);
    EXPECT_LT(copy.PointAt(2.5).DistanceTo(ON_3dPoint(1.5, 2, 0)), 1e-15);
    EXPECT_LT(copy.PointAt(second[1]).DistanceTo(ON_3dPoint(4, 5, 0)), 1e-15);
    EXPECT_EQ(copy.SegmentIndex(5), 1);
}

} // namespace
