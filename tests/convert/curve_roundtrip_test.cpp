// A drawing of every curve kind made by ezdxf (R12 and R2010) opens on
// the host, each curve reads into openNURBS, the writers add them to a new
// drawing, and ezdxf finds every curve of the saved drawing where the
// original was.
#include <fstream>
#include <map>
#include <vector>

#include "convert_fixture.h"
#include "dxf_tools.h"
#include "utilities.h"

namespace {

using kvtest::TempDir;
using kvtest::W;

// What one entity of the original reads into: the NURBS forms of its
// curves (a lightweight polyline's segment by segment), or a point.
struct Read {
    std::wstring handle;
    std::vector<ON_NurbsCurve> curves;
    bool isPoint = false;
    ON_3dPoint point;
};

void AddNurbsForm(const ON_Curve& curve, Read& read) {
    ON_NurbsCurve form;
    ASSERT_NE(curve.GetNurbForm(form), 0) << kvwin32::ToUtf8(read.handle);
    read.curves.push_back(form);
}

Read ReadEntity(AcDbEntity* entity, const std::wstring& handle) {
    Read read{handle, {}, false, {}};
    const CString name = entity->isA()->name();
    ON_LineCurve line;
    ON_ArcCurve arc;
    ON_PolylineCurve polyline;
    ON_NurbsCurve nurbs;
    if (name == L"AcDbLine" && LineToCurve(AcDbLine::cast(entity), line)) AddNurbsForm(line, read);
    if (name == L"AcDbRay" && RayToCurve(AcDbRay::cast(entity), line)) AddNurbsForm(line, read);
    if (name == L"AcDbXline" && XlineToCurve(AcDbXline::cast(entity), line)) AddNurbsForm(line, read);
    if (name == L"AcDbCircle" && CircleToCurve(AcDbCircle::cast(entity), arc)) AddNurbsForm(arc, read);
    if (name == L"AcDbArc" && ArcToCurve(AcDbArc::cast(entity), arc)) AddNurbsForm(arc, read);
    if (name == L"AcDb2dPolyline" && Polyline2dToCurve(AcDb2dPolyline::cast(entity), polyline))
        AddNurbsForm(polyline, read);
    if (name == L"AcDb3dPolyline" && Polyline3dToCurve(AcDb3dPolyline::cast(entity), polyline))
        AddNurbsForm(polyline, read);
    if (name == L"AcDbEllipse" && EllipseToCurve(AcDbEllipse::cast(entity), nurbs))
        read.curves.push_back(nurbs);
    if (name == L"AcDbSpline" && SplineToCurve(AcDbSpline::cast(entity), nurbs)) read.curves.push_back(nurbs);
    if (name == L"AcDbPolyline") {
        ON_PolyCurve segments;
        EXPECT_EQ(LwPolylineToPolyCurve(AcDbPolyline::cast(entity), segments), 1);
        for (int i = 0; i < segments.Count(); ++i)
            AddNurbsForm(*segments.SegmentCurve(i), read);
    }
    ON_Point point;
    if (name == L"AcDbPoint" && PointEntityToPoint(AcDbPoint::cast(entity), point)) {
        read.isPoint = true;
        read.point = point.point;
    }
    return read;
}

class CurveRoundTrip : public ConvertTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CurveRoundTrip, CurvesComeBackWhereTheyWere) {
    TempDir temp;
    const std::string made = temp.file("made.dxf"), written = temp.file("written.dxf");
    std::string output;
    ASSERT_EQ(kvtest::RunSharedPython("make_curves.py", made + " " + GetParam(), output), 0) << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(made), error)) << kvwin32::ToUtf8(error);
    std::vector<Read> reads;
    for (const AcDbObjectId& id : ModelSpace()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        reads.push_back(ReadEntity(entity, handleText(id)));
        entity->close();
        EXPECT_TRUE(reads.back().isPoint || !reads.back().curves.empty()) << kvwin32::ToUtf8(handleText(id));
    }

    kvdrawing::NewDrawing();
    const CString layer = L"Converted";
    const AcCmColor color;
    std::ofstream mapping(temp.file("mapping.json"));
    mapping << "{";
    for (size_t r = 0; r < reads.size(); ++r) {
        const size_t before = ModelSpace().size();
        if (reads[r].isPoint) {
            EXPECT_EQ(AddPoint(reads[r].point, layer, color), 1);
        }
        for (const ON_NurbsCurve& curve : reads[r].curves)
            EXPECT_EQ(AddCurve(curve, layer, color), 1) << kvwin32::ToUtf8(reads[r].handle);
        const std::vector<AcDbObjectId> ids = ModelSpace();
        mapping << (r ? ", " : "") << "\"" << kvwin32::ToUtf8(reads[r].handle) << "\": [";
        for (size_t i = before; i < ids.size(); ++i)
            mapping << (i > before ? ", " : "") << "\"" << kvwin32::ToUtf8(handleText(ids[i])) << "\"";
        mapping << "]";
    }
    mapping << "}";
    mapping.close();
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(written), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(kvtest::RunPython(std::string(KV_CONVERT_SCRIPTS) + "/check_converted.py",
                                made + " " + written + " " + temp.file("mapping.json"), output),
              0)
        << output;
}

INSTANTIATE_TEST_SUITE_P(Releases, CurveRoundTrip, ::testing::Values("R12", "R2010"));

} // namespace
