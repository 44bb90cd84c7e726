// Prints, as JSON, a table of inputs and what this openNURBS answers for
// them, for compare_curves_with_rhino3dm.js to ask openNURBS itself: the x
// axis of a plane made from a normal, clamped uniform knots, the NURBS forms
// of circles and arcs, the closed and periodic tests and evaluation of NURBS
// curves, the closed test of polylines, and the domains of curves.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace {

std::string Num(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string Point(const ON_3dPoint& p) {
    return "[" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + "]";
}

std::string Vector(const ON_3dVector& v) {
    return Point(ON_3dPoint(v));
}

template <class List, class Format> std::string Array(const List& items, Format format) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + format(items[i]);
    return out + "]";
}

// Control points (homogeneous), knots and order of a NURBS curve.
std::string Nurbs(const ON_NurbsCurve& c) {
    std::vector<int> cvs(static_cast<size_t>(c.CVCount())), knots(static_cast<size_t>(c.KnotCount()));
    for (size_t i = 0; i < cvs.size(); ++i)
        cvs[i] = static_cast<int>(i);
    for (size_t i = 0; i < knots.size(); ++i)
        knots[i] = static_cast<int>(i);
    return "\"order\": " + std::to_string(c.Order()) +
           ", \"rational\": " + (c.IsRational() ? "true" : "false") + ", \"cvs\": " +
           Array(cvs,
                 [&](int i) {
                     ON_4dPoint p;
                     c.GetCV(i, p);
                     return "[" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ", " + Num(p.w) + "]";
                 }) +
           ", \"knots\": " + Array(knots, [&](int i) { return Num(c.Knot(i)); });
}

ON_NurbsCurve Make(int order, bool rational, const std::vector<ON_4dPoint>& cvs,
                   const std::vector<double>& knots) {
    ON_NurbsCurve c(3, rational, order, static_cast<int>(cvs.size()));
    for (size_t i = 0; i < cvs.size(); ++i)
        c.SetCV(static_cast<int>(i), cvs[i]);
    for (size_t i = 0; i < knots.size(); ++i)
        c.SetKnot(static_cast<int>(i), knots[i]);
    return c;
}

} // namespace

int main() {
    std::vector<std::string> parts;

    // Normals: the axes both ways, ties between components, near the world
    // z axis (within a degree) and far from it.
    const std::vector<ON_3dVector> normals = {
        {0, 0, 1},        {0, 0, -1},         {1, 0, 0},        {-1, 0, 0},  {0, 1, 0},
        {0, -1, 0},       {1, 1, 0},          {1, 1, 1},        {0, 1, 1},   {1, 0, 1},
        {-1, -1, 0.5},    {0.2, 0.3, 1},      {1, 2, 3},        {3, 2, 1},   {-2, 5, -1},
        {0.01, 0.005, 1}, {-0.004, 0.01, -1}, {0.3, -0.4, 0.5}, {1e-3, 1, 0}};
    parts.push_back("\"planes\": " + Array(normals, [](const ON_3dVector& n) {
                        const ON_Plane plane(ON_3dPoint(1, 2, 3), n);
                        return "{\"normal\": " + Vector(n) + ", \"x\": " + Vector(plane.xaxis) + "}";
                    }));

    struct Clamped {
        int degree;
        std::vector<ON_3dPoint> points;
    };
    const std::vector<Clamped> clamped = {
        {1, {{0, 0, 0}, {1, 0, 0}}},
        {1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {4, 4, 4}}},
        {2, {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}},
        {3, {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 0}, {6, 0, 2}}},
        {3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {5, {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 0}, {6, 0, 2}, {7, 1, 1}, {9, 9, 9}, {10, 0, 0}}},
    };
    parts.push_back("\"clamped\": " + Array(clamped, [](const Clamped& c) {
                        ON_NurbsCurve curve;
                        curve.CreateClampedUniformNurbs(3, c.degree + 1, static_cast<int>(c.points.size()),
                                                        c.points.data());
                        return "{\"degree\": " + std::to_string(c.degree) +
                               ", \"points\": " + Array(c.points, Point) + ", " + Nurbs(curve) + "}";
                    }));

    // Closed and periodic: open and clamped, closed and clamped, near
    // misses (apart by a thousandth, together to within 1e-14), periodic
    // knots with and without the wrapped control points, degree 1 rings.
    const double w = std::sqrt(0.5);
    std::vector<ON_NurbsCurve> curves = {
        Make(4, false, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 1, 1, 1}, {4, 4, 0, 1}, {6, 0, 2, 1}},
             {0, 0, 0, 1, 2, 2, 2}),
        Make(4, false, {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}, {0, 0, 0, 1}},
             {0, 0, 0, 1, 2, 2, 2}),
        Make(4, false, {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}, {0, 0.001, 0, 1}},
             {0, 0, 0, 1, 2, 2, 2}),
        Make(4, false,
             {{1e6, 0, 0, 1}, {2e6, 0, 0, 1}, {2e6, 2e6, 0, 1}, {0, 2e6, 0, 1}, {1e6 + 1e-8, 0, 0, 1}},
             {0, 0, 0, 1, 2, 2, 2}),
        Make(3, true,
             {{1, 0, 0, 1},
              {w, w, 0, w},
              {0, 1, 0, 1},
              {-w, w, 0, w},
              {-1, 0, 0, 1},
              {-w, -w, 0, w},
              {0, -1, 0, 1},
              {w, -w, 0, w},
              {1, 0, 0, 1}},
             {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}),
        Make(4, false,
             {{0, 0, 0, 1},
              {1, 0, 0, 1},
              {1, 1, 0, 1},
              {0, 1, 1, 1},
              {-1, 0, 0, 1},
              {0, 0, 0, 1},
              {1, 0, 0, 1},
              {1, 1, 0, 1}},
             {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}),
        Make(4, false,
             {{0, 0, 0, 1},
              {1, 0, 0, 1},
              {1, 1, 0, 1},
              {0, 1, 1, 1},
              {-1, 0, 0, 1},
              {0, 0, 0, 1},
              {1, 0, 0, 1},
              {1, 1.5, 0, 1}},
             {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}),
        Make(3, false, {{0, 0, 0, 1}, {2, 0, 0, 1}, {1, 2, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}},
             {-1, 0, 1, 2, 3, 4}),
        Make(2, false, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}}, {0, 1, 2, 3}),
        Make(2, false, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}}, {0, 1, 2}),
        Make(3, true, {{0, 0, 0, 1}, {4, 6, 2, 2}, {4, -1, 0, 1}, {3, 1, 1.5, 0.5}, {6, 2, 3, 1}},
             {0, 0, 0.5, 2, 3, 3}),
    };
    parts.push_back("\"nurbs\": " + Array(curves, [](const ON_NurbsCurve& c) {
                        const ON_Interval d = c.Domain();
                        std::vector<double> ts;
                        for (int i = 0; i <= 10; ++i)
                            ts.push_back(d.ParameterAt(i / 10.0));
                        return "{" + Nurbs(c) + ", \"closed\": " + (c.IsClosed() ? "true" : "false") +
                               ", \"periodic\": " + (c.IsPeriodic() ? "true" : "false") + ", \"samples\": " +
                               Array(ts,
                                     [&c](double t) {
                                         const ON_3dPoint p = c.PointAt(t);
                                         return "[" + Num(t) + ", " + Num(p.x) + ", " + Num(p.y) + ", " +
                                                Num(p.z) + "]";
                                     }) +
                               "}";
                    }));

    // Circles (as circles and as ellipses of equal radii) and arcs, about
    // points of the world xy plane.
    struct Round {
        ON_3dPoint center;
        double radius, angle;
    };
    const std::vector<Round> circles = {{{0, 0, 0}, 1, 0}, {{1, 2, 3}, 2.5, 0}, {{-4, 0.5, -1}, 0.125, 0}};
    parts.push_back("\"circles\": " + Array(circles, [](const Round& r) {
                        ON_NurbsCurve circle, ellipse;
                        ON_Circle(r.center, r.radius).GetNurbForm(circle);
                        ON_Plane plane;
                        plane.origin = r.center;
                        ON_Ellipse(plane, r.radius, r.radius).GetNurbForm(ellipse);
                        return "{\"center\": " + Point(r.center) + ", \"radius\": " + Num(r.radius) + ", " +
                               Nurbs(circle) + ", \"ellipse\": {" + Nurbs(ellipse) + "}}";
                    }));
    const std::vector<Round> arcs = {
        {{0, 0, 0}, 2, 0.3}, {{0, 0, 0}, 2, 0.5 * ON_PI}, {{1, 1, 0}, 3, 2.0},      {{0, 0, 0}, 2, ON_PI},
        {{0, 0, 0}, 1, 4.0}, {{0, 0, 0}, 2, 5.5},         {{0, 0, 0}, 2, 2 * ON_PI}};
    parts.push_back("\"arcs\": " + Array(arcs, [](const Round& r) {
                        ON_NurbsCurve form;
                        ON_Arc(ON_Circle(r.center, r.radius), r.angle).GetNurbForm(form);
                        return "{\"center\": " + Point(r.center) + ", \"radius\": " + Num(r.radius) +
                               ", \"angle\": " + Num(r.angle) + ", " + Nurbs(form) + "}";
                    }));

    const std::vector<std::vector<ON_3dPoint>> polylines = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1e-9}},
    };
    parts.push_back("\"polylines\": " + Array(polylines, [](const std::vector<ON_3dPoint>& points) {
                        ON_Polyline polyline;
                        for (const ON_3dPoint& p : points)
                            polyline.Append(p);
                        return "{\"points\": " + Array(points, Point) +
                               ", \"closed\": " + (polyline.IsClosed(0.0) ? "true" : "false") + "}";
                    }));

    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0));
    const ON_LineCurve point(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1));
    const ON_ArcCurve arc(ON_Arc(ON_Circle(ON_3dPoint(1, 0, 0), 2), 1.0));
    const ON_ArcCurve circle(ON_Circle(ON_3dPoint(1, 0, 0), 2));
    ON_3dPointArray corners;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)})
        corners.Append(p);
    const ON_PolylineCurve polyline(corners);
    auto domain = [](const ON_Curve& c) {
        return "[" + Num(c.Domain()[0]) + ", " + Num(c.Domain()[1]) + "]";
    };
    parts.push_back("\"domains\": {\"line\": " + domain(line) + ", \"pointLine\": " + domain(point) +
                    ", \"arc\": " + domain(arc) + ", \"circle\": " + domain(circle) +
                    ", \"polyline\": " + domain(polyline) + "}");

    std::string out = "{";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? ",\n" : "") + parts[i];
    std::printf("%s}\n", out.c_str());
    return 0;
}
