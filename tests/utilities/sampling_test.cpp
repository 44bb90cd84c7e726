// Curve sampling: the even parameter steps on a line, whose counts show the
// repeated addition; and every curve of a drawing made by ezdxf sampled,
// each point checked against ezdxf's evaluation at the same parameter.
#include <fstream>
#include <iomanip>
#include <sstream>

#include "dxf_tools.h"
#include "testhost.h"
#include "utilities.h"

namespace {

using kvtest::TempDir;
using kvtest::W;

class SampleCurveTest : public HostTest {};

TEST_F(SampleCurveTest, LineSpacingsGiveTheirCounts) {
    const struct {
        double spacing;
        int count;
    } cases[] = {{3, 5}, {5, 3}, {0.1, 102}, {20, 2}};
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    for (const auto& c : cases) {
        AcArray<AcGePoint3d> points;
        points.append(AcGePoint3d(-1, -1, -1)); // sampling appends
        ASSERT_EQ(SampleCurve(&line, c.spacing, points), 1);
        ASSERT_EQ(points.length(), c.count + 1) << c.spacing;
        EXPECT_EQ(points[0], AcGePoint3d(-1, -1, -1));
        EXPECT_EQ(points[1], AcGePoint3d(0, 0, 0));
        EXPECT_EQ(points[c.count], AcGePoint3d(10, 0, 0));
    }
    AcArray<AcGePoint3d> points;
    AcArray<AcGePoint3d> three;
    SampleCurve(&line, 3, three);
    EXPECT_EQ(three[3], AcGePoint3d(9, 0, 0));
    // The last two of the 0.1 steps almost coincide: the sum stays below 10.
    SampleCurve(&line, 0.1, points);
    EXPECT_LT(points[100].x, 10.0);
    EXPECT_GT(points[100].x, 9.999999);
}

TEST_F(SampleCurveTest, SpacingThatNeverAdvancesIsRefused) {
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    for (double spacing : {0.0, -1.0, 1e-300}) {
        AcArray<AcGePoint3d> points;
        EXPECT_EQ(SampleCurve(&line, spacing, points), 0) << spacing;
        EXPECT_TRUE(points.isEmpty());
        EXPECT_EQ(LastUtilityErrorText(), CString(L"The spacing must be greater than zero"));
    }
}

// Each curve of ezdxf's drawing sampled at a spacing of a seventh of its
// length; the parameters are those SampleCurve steps through.
TEST_F(SampleCurveTest, PointsAgreeWithEzdxf) {
    TempDir temp;
    const std::string made = temp.file("made.dxf");
    std::string output;
    ASSERT_EQ(kvtest::RunSharedPython("make_curves.py", made + " R2010", output), 0) << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(made), error));
    std::ostringstream json;
    json << std::setprecision(17) << "{";
    int sampled = 0, entries = 0;
    kvtest::ForEachEntity(db(), [&](const AcDbObjectId& id, AcDbEntity* entity) {
        auto* curve = AcDbCurve::cast(entity);
        double start = 0, end = 0, length = 0;
        if (!curve) return;
        if (curve->getEndParam(end) != Acad::eOk) {
            // Rays and construction lines run on: nothing to sample.
            json << (entries++ ? ", " : "") << "\"" << kvwin32::ToUtf8(handleText(id))
                 << "\": {\"start\": null, \"end\": null, \"length\": null, \"closed\": false, \"points\": "
                    "[]}";
            return;
        }
        curve->getStartParam(start);
        curve->getDistAtParam(end, length);
        AcArray<AcGePoint3d> points;
        ASSERT_EQ(SampleCurve(curve, length / 7, points), 1);
        const double step = length / 7 / length * (end - start);
        ++sampled;
        json << (entries++ ? ", " : "") << "\"" << kvwin32::ToUtf8(handleText(id))
             << "\": {\"start\": " << start << ", \"end\": " << end << ", \"length\": " << length
             << ", \"closed\": " << (curve->isClosed() ? "true" : "false") << ", \"points\": [";
        double t = start;
        for (int i = 0; i < points.length(); ++i, t += step) {
            const double at = i + 1 == points.length() ? end : t;
            json << (i ? ", " : "") << "[" << at << ", " << points[i].x << ", " << points[i].y << ", "
                 << points[i].z << "]";
        }
        EXPECT_GE(points.length(), 8) << kvwin32::ToUtf8(handleText(id));
        json << "]}";
    });
    json << "}";
    EXPECT_GE(sampled, 15); // lines, circles, arcs, ellipses, polylines, splines
    std::ofstream(temp.file("host.json")) << json.str();
    EXPECT_EQ(kvtest::RunSharedPython("check_host_curves.py", made + " " + temp.file("host.json"), output), 0)
        << output;
}

} // namespace
