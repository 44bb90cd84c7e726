// The host's curve entities: what a drawing made by ezdxf holds opens as
// the curve classes, their parameters and points agree with ezdxf's own
// evaluation, and they save back unchanged, as read and rewritten.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "dbelipse.h"
#include "dbpl.h"
#include "dbproxy.h"
#include "dbray.h"
#include "dbspline.h"
#include "dbxline.h"
#include "dxf_tools.h"
#include "testhost.h"

namespace {

using kvtest::TempDir;
using kvtest::W;

const std::string kScripts = KV_DRAWING_SCRIPTS;

int RunPython(const std::string& script, const std::string& args, std::string& output) {
    return kvtest::RunPython(kScripts + "/" + script, args, output);
}

std::string Json(const AcGePoint3d& p) {
    std::ostringstream out;
    out << std::setprecision(17) << "[" << p.x << ", " << p.y << ", " << p.z << "]";
    return out.str();
}

// What the host answers for a curve: its parameters, points at nine
// parameters from start to end, its length and whether it is closed.
std::string HostAnswers(const AcDbCurve* curve) {
    double start = 0, end = 0;
    const bool hasStart = curve->getStartParam(start) == Acad::eOk;
    const bool hasEnd = curve->getEndParam(end) == Acad::eOk;
    // A ray runs on and a construction line both ways: a stretch of them.
    const double from = hasStart ? start : -2, to = hasEnd ? end : from + 4;
    auto number = [](bool known, double value) {
        std::ostringstream out;
        out << std::setprecision(17);
        if (known)
            out << value;
        else
            out << "null";
        return out.str();
    };
    std::ostringstream out;
    out << std::setprecision(17) << "{\"start\": " << number(hasStart, start)
        << ", \"end\": " << number(hasEnd, end) << ", \"points\": [";
    for (int i = 0; i <= 8; ++i) {
        const double t = i == 8 ? to : from + (to - from) * i / 8;
        AcGePoint3d p;
        EXPECT_EQ(curve->getPointAtParam(t, p), Acad::eOk) << t;
        out << (i ? ", " : "") << "[" << t << ", " << p.x << ", " << p.y << ", " << p.z << "]";
    }
    double length = 0;
    const bool hasLength = hasEnd && curve->getDistAtParam(end, length) == Acad::eOk;
    out << "], \"length\": " << number(hasLength, length)
        << ", \"closed\": " << (curve->isClosed() ? "true" : "false") << "}";
    return out.str();
}

class CurveDrawing : public HostTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CurveDrawing, OpensAsCurvesThatAgreeWithEzdxfAndSavesUnchanged) {
    TempDir temp;
    const std::string made = temp.file("made.dxf");
    std::string output;
    ASSERT_EQ(kvtest::RunSharedPython("make_curves.py", made + " " + GetParam(), output), 0) << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(made), error)) << kvwin32::ToUtf8(error);

    std::map<std::wstring, int> classes;
    std::ostringstream answers;
    answers << "{";
    kvtest::ForEachEntity(db(), [&](const AcDbObjectId& id, AcDbEntity* entity) {
        ++classes[entity->isA()->name()];
        if (const auto* curve = AcDbCurve::cast(entity))
            answers << (answers.tellp() > 1 ? ", " : "") << "\"" << kvwin32::ToUtf8(handleText(id))
                    << "\": " << HostAnswers(curve);
    });
    answers << "}";
    std::ofstream(temp.file("host.json")) << answers.str();

    std::map<std::wstring, int> expected{{L"AcDbLine", 1},
                                         {L"AcDbCircle", 2},
                                         {L"AcDbArc", 4},
                                         {L"AcDb2dPolyline", 2},
                                         {L"AcDb3dPolyline", 2}};
    if (std::string(GetParam()) != "R12") {
        for (const auto& [name, count] : std::map<std::wstring, int>{{L"AcDbEllipse", 4},
                                                                     {L"AcDbPolyline", 3},
                                                                     {L"AcDbSpline", 5},
                                                                     {L"AcDbRay", 1},
                                                                     {L"AcDbXline", 1},
                                                                     {L"AcDbPoint", 1}})
            expected[name] = count;
    }
    EXPECT_EQ(classes, expected);
    EXPECT_EQ(kvtest::RunSharedPython("check_host_curves.py", made + " " + temp.file("host.json"), output), 0)
        << output;

    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("as_read.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(kvtest::RunSharedPython("check_curves.py", made + " " + temp.file("as_read.dxf"), output), 0)
        << output;
    kvtest::TouchAll(db());
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("rewritten.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(kvtest::RunSharedPython("check_curves.py", made + " " + temp.file("rewritten.dxf"), output), 0)
        << output;
}

INSTANTIATE_TEST_SUITE_P(Releases, CurveDrawing, ::testing::Values("R12", "R2010"));

using CurveTest = HostTest;

// A drawing of one entity record after a minimal R2010 header.
std::string Drawing(const std::string& entity) {
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entity +
           "0\nENDSEC\n0\nEOF\n";
}

// A value that is not a number stops the read with its line; a record that
// is complete but degenerate loads, and its queries say so.
TEST_F(CurveTest, BadCurveRecordsAreNamedOrLoadAsTheyAre) {
    TempDir temp;
    struct Case {
        const char* name;
        std::string entity;
        const char* bad; // the group and value that are not a number; null: the record loads
    };
    const Case cases[] = {
        {"radius", "0\nCIRCLE\n8\n0\n10\n1\n20\n2\n30\n0\n40\nabc\n", "40\nabc"},
        {"centre", "0\nARC\n8\n0\n10\n1\n20\n\n30\n0\n40\n1\n50\n0\n51\n90\n", "20\n"},
        {"vertex", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n10\n1e\n20\n0\n", "10\n1e"},
        {"knot",
         "0\nSPLINE\n8\n0\n70\n0\n71\n1\n40\n0\n40\n0\n40\nx1\n40\n1\n10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n"
         "0\n",
         "40\nx1"},
        {"degree", "0\nSPLINE\n8\n0\n71\nthree\n", "71\nthree"},
        {"2d vertex", "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n2\n42\nhalf\n0\nSEQEND\n",
         "42\nhalf"},
        {"zero radius", "0\nCIRCLE\n8\n0\n10\n1\n20\n2\n30\n0\n40\n0\n", nullptr},
        {"too few control points",
         "0\nSPLINE\n8\n0\n70\n0\n71\n3\n10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n", nullptr},
        {"no vertices", "0\nLWPOLYLINE\n8\n0\n90\n0\n70\n1\n", nullptr},
        {"no 2d vertices", "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n0\nSEQEND\n", nullptr},
        {"missing groups", "0\nELLIPSE\n8\n0\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = temp.file("bad.dxf");
        std::ofstream(path, std::ios::binary) << Drawing(c.entity);
        std::wstring error;
        const bool opened = kvdrawing::OpenDrawing(W(path), error);
        if (c.bad) {
            // The message names the value's line, the record and the group.
            const std::string text = Drawing(c.entity);
            const std::string bad = c.bad;
            const size_t at = text.find("\n" + bad) + 1 + bad.find('\n') + 1;
            const size_t line = std::count(text.begin(), text.begin() + at, '\n') + 1;
            const std::string record = c.entity.substr(2, c.entity.find('\n', 2) - 2);
            const std::string type = bad == "42\nhalf" ? "VERTEX" : record;
            const std::string expected = "line " + std::to_string(line) + ": " + type + " group " +
                                         bad.substr(0, bad.find('\n')) + " expects a number, found '" +
                                         bad.substr(bad.find('\n') + 1) + "'";
            EXPECT_FALSE(opened) << c.name;
            EXPECT_NE(kvwin32::ToUtf8(error).find(expected), std::string::npos)
                << kvwin32::ToUtf8(error) << "\nexpected " << expected;
            continue;
        }
        ASSERT_TRUE(opened) << c.name << ": " << kvwin32::ToUtf8(error);
        const std::vector<AcDbObjectId> ids = modelSpaceIds(false);
        ASSERT_EQ(ids.size(), 1u) << c.name;
        AcDbCurve* curve = nullptr;
        ASSERT_EQ(acdbOpenObject(curve, ids[0], AcDb::kForRead), Acad::eOk) << c.name;
        double start = 0;
        AcGePoint3d point;
        const Acad::ErrorStatus es = curve->getStartParam(start);
        if (es == Acad::eOk)
            EXPECT_EQ(curve->getPointAtParam(start, point), Acad::eOk) << c.name;
        else
            EXPECT_EQ(es, Acad::eDegenerateGeometry) << c.name;
        if (auto* spline = AcDbSpline::cast(curve)) {
            EXPECT_TRUE(spline->isNull());
        }
        curve->close();
        EXPECT_TRUE(kvdrawing::SaveDrawing(W(temp.file("saved.dxf")), error)) << kvwin32::ToUtf8(error);
    }
}

// The host's parameters where their meaning is plain: a line by length, an
// arc by angle (equal angles make a whole turn), an ellipse by eccentric
// anomaly, polylines by vertex (an arc segment by its angle), a spline by
// its knots; lengths along each.
TEST_F(CurveTest, ParametersAndLengthsAsTheHostDefinesThem) {
    const double pi = M_PI;
    auto expectPoint = [](const AcDbCurve& curve, double param, const AcGePoint3d& expected) {
        AcGePoint3d p;
        ASSERT_EQ(curve.getPointAtParam(param, p), Acad::eOk) << param;
        EXPECT_LT(p.distanceTo(expected), 1e-12) << param;
    };
    auto expectLength = [](const AcDbCurve& curve, double expected) {
        double end = 0, length = 0;
        ASSERT_EQ(curve.getEndParam(end), Acad::eOk);
        ASSERT_EQ(curve.getDistAtParam(end, length), Acad::eOk);
        EXPECT_NEAR(length, expected, 1e-10 * expected);
    };

    AcDbLine line(AcGePoint3d(1, 1, 1), AcGePoint3d(4, 5, 1));
    expectPoint(line, 2.5, AcGePoint3d(2.5, 3, 1));
    expectLength(line, 5);
    AcGePoint3d beyond;
    EXPECT_EQ(line.getPointAtParam(5.5, beyond), Acad::eInvalidInput);

    AcDbArc arc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2, 1.5 * pi, 0.5 * pi);
    double end = 0;
    ASSERT_EQ(arc.getEndParam(end), Acad::eOk);
    EXPECT_DOUBLE_EQ(end, 2.5 * pi);
    expectPoint(arc, 2 * pi, AcGePoint3d(2, 0, 0));
    expectLength(arc, 2 * pi);
    AcDbArc whole(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1, 1, 1);
    expectLength(whole, 2 * pi);

    // Normal (0, 0, -1): the arbitrary axis is world -x, and angles turn the other way.
    AcDbCircle circle(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 0, -1), 2);
    expectPoint(circle, 0, AcGePoint3d(-1, 2, 3));
    expectPoint(circle, 0.5 * pi, AcGePoint3d(1, 4, 3));

    AcDbEllipse ellipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(4, 0, 0), 0.5);
    expectPoint(ellipse, 0.5 * pi, AcGePoint3d(0, 2, 0));
    EXPECT_NEAR(ellipse.paramAtAngle(0.25 * pi), std::atan(2.0), 1e-15);
    EXPECT_NEAR(ellipse.angleAtParam(std::atan(2.0)), 0.25 * pi, 1e-15);
    EXPECT_DOUBLE_EQ(ellipse.paramAtAngle(2 * pi), 2 * pi);
    EXPECT_TRUE(ellipse.isClosed());
    expectLength(ellipse, 19.376896441095947); // the complete elliptic integral for a = 4, b = 2

    AcDbPolyline polyline;
    polyline.addVertexAt(0, AcGePoint2d(0, 0), 1); // a half circle of radius 1 to (2, 0)
    polyline.addVertexAt(1, AcGePoint2d(2, 0));
    polyline.addVertexAt(2, AcGePoint2d(2, 3));
    polyline.setElevation(4);
    expectPoint(polyline, 0.5, AcGePoint3d(1, -1, 4));
    expectPoint(polyline, 1.5, AcGePoint3d(2, 1.5, 4));
    expectLength(polyline, pi + 3);
    polyline.setClosed(true);
    expectLength(polyline, pi + 3 + std::sqrt(13.0));

    AcGePoint3dArray points;
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(3, 0, 0)})
        points.append(p);
    AcGeDoubleArray knots, weights;
    for (double k : {0.0, 0.0, 0.0, 0.0, 6.0, 6.0, 6.0, 6.0})
        knots.append(k);
    AcDbSpline spline;
    ASSERT_EQ(spline.setNurbsData(3, false, false, false, points, knots, weights), Acad::eOk);
    expectPoint(spline, 3, AcGePoint3d(1.5, 0, 0));
    expectLength(spline, 3);

    AcDbRay ray;
    ray.setUnitDir(AcGeVector3d(0, 0, 2));
    expectPoint(ray, 3, AcGePoint3d(0, 0, 3));
    EXPECT_EQ(ray.getEndParam(end), Acad::eNotApplicable);
}

// The segments of a lightweight polyline: types past the ends, and arcs
// that run counter-clockwise about their own normal.
TEST_F(CurveTest, LightweightPolylineSegments) {
    AcDbPolyline polyline;
    EXPECT_EQ(polyline.segType(0), AcDbPolyline::kEmpty);
    polyline.addVertexAt(0, AcGePoint2d(0, 0), -1);
    EXPECT_EQ(polyline.segType(0), AcDbPolyline::kPoint);
    polyline.addVertexAt(1, AcGePoint2d(2, 0));
    polyline.addVertexAt(2, AcGePoint2d(2, 0));
    polyline.addVertexAt(3, AcGePoint2d(2, 2));
    const AcDbPolyline::SegType expected[] = {AcDbPolyline::kArc, AcDbPolyline::kCoincident,
                                              AcDbPolyline::kLine, AcDbPolyline::kEmpty,
                                              AcDbPolyline::kEmpty};
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(polyline.segType(i), expected[i]) << i;
    AcGeCircArc3d arc;
    ASSERT_EQ(polyline.getArcSegAt(0, arc), Acad::eOk);
    // Clockwise in the plane: counter-clockwise about the reversed normal.
    EXPECT_TRUE(arc.normal().isEqualTo(AcGeVector3d(0, 0, -1)));
    EXPECT_TRUE(arc.startPoint().isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_TRUE(arc.endPoint().isEqualTo(AcGePoint3d(2, 0, 0)));
    EXPECT_TRUE(arc.pointAtAngle(0.5 * M_PI).isEqualTo(AcGePoint3d(1, 1, 0)));
    AcGeLineSeg3d line;
    EXPECT_EQ(polyline.getLineSegAt(0, line), Acad::eNotApplicable);
    EXPECT_EQ(polyline.getLineSegAt(3, line), Acad::eInvalidIndex);
    polyline.setClosed(true);
    EXPECT_EQ(polyline.segType(3), AcDbPolyline::kLine);
}

// The cubic through fit points is the host's: ezdxf's fit_points_to_cad_cv
// makes the same control points and knots, with end tangents given or
// estimated.
TEST_F(CurveTest, FitSplinesAreTheCubicsEzdxfMakes) {
    struct Case {
        std::vector<AcGePoint3d> fit;
        bool tangents;
        AcGeVector3d start, end;
    };
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}, false, {}, {}},
        {{{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 0}, {6, 0, 2}, {8, 1, 1}}, false, {}, {}},
        {{{0, 0, 0}, {2, 1, 0}, {4, 0, 1}}, true, {1, 1, 0}, {1, -2, 0.5}},
        {{{10, 10, 0}, {12, 15, 3}, {15, 14, 2}, {20, 10, 0}, {21, 3, -1}}, true, {0, 3, 0}, {-1, 0, 0}},
        {{{0, 0, 0}, {5, 0, 0}}, true, {1, 0, 0}, {0, 1, 0}},
    };
    std::ostringstream json;
    json << std::setprecision(17) << "[";
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        AcGePoint3dArray fit;
        for (const AcGePoint3d& p : c.fit)
            fit.append(p);
        AcDbSpline spline = c.tangents ? AcDbSpline(fit, c.start, c.end) : AcDbSpline(fit);
        ASSERT_FALSE(spline.isNull()) << n;
        int degree = 0;
        Adesk::Boolean rational, closed, periodic;
        AcGePoint3dArray control;
        AcGeDoubleArray knots, weights;
        double tol1, tol2;
        spline.getNurbsData(degree, rational, closed, periodic, control, knots, weights, tol1, tol2);
        EXPECT_EQ(degree, 3);
        AcGePoint3d first, last;
        spline.getStartPoint(first);
        spline.getEndPoint(last);
        EXPECT_TRUE(first.isEqualTo(c.fit.front()) && last.isEqualTo(c.fit.back())) << n;
        json << (n ? ", " : "") << "{\"fit\": [";
        for (size_t i = 0; i < c.fit.size(); ++i)
            json << (i ? ", " : "") << Json(c.fit[i]);
        json << "], \"tangents\": ";
        if (c.tangents)
            json << "[" << Json(AcGePoint3d::kOrigin + c.start) << ", " << Json(AcGePoint3d::kOrigin + c.end)
                 << "]";
        else
            json << "null";
        json << ", \"control\": [";
        for (int i = 0; i < control.length(); ++i)
            json << (i ? ", " : "") << Json(control[i]);
        json << "], \"knots\": [";
        for (int i = 0; i < knots.length(); ++i)
            json << (i ? ", " : "") << knots[i];
        json << "]}";
    }
    json << "]";
    TempDir temp;
    std::ofstream(temp.file("cases.json")) << json.str();
    std::string output;
    EXPECT_EQ(RunPython("check_fit_splines.py", temp.file("cases.json"), output), 0) << output;

    // What the host cannot make stays null.
    AcGePoint3dArray one, repeated;
    one.append(AcGePoint3d(1, 2, 3));
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 0, 0)})
        repeated.append(p);
    EXPECT_TRUE(AcDbSpline(one).isNull());
    EXPECT_TRUE(AcDbSpline(repeated).isNull());
    EXPECT_TRUE(AcDbSpline(repeated, 5).isNull());
}

} // namespace
