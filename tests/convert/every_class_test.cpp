// The dispatcher on a drawing made by ezdxf with one entity of each class it
// reads and one of a class it does not: each entity in drawing order gives
// its objects, the exploded ones piece by piece, in that order.
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "convert_fixture.h"
#include "dxf_tools.h"
#include "kvhost.h"
#include "utf8.h"

namespace {

using kvtest::W;

using EveryClassTest = GeometryListTest;

TEST_F(EveryClassTest, ObjectsComeInDrawingAndExplodeOrder) {
    kvtest::TempDir temp;
    std::string output;
    ASSERT_EQ(kvtest::RunPython(std::string(KV_CONVERT_SCRIPTS) + "/make_every_class.py",
                                temp.file("every.dxf") + " " + temp.file("counts.txt"), output),
              0)
        << output;
    int mlineLines = 0, hatchLines = 0;
    std::ifstream(temp.file("counts.txt")) >> mlineLines >> hatchLines;
    ASSERT_EQ(mlineLines, 6);
    ASSERT_GT(hatchLines, 0);
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(temp.file("every.dxf")), error)) << kvwin32::ToUtf8(error);

    definitions.AppendNew().SetName(L"DOOR");
    definitions[0].m_uuid.Data4[0] = 7;
    std::vector<std::string> classes, results;
    kvtest::ForEachEntity(db(), [&](const AcDbObjectId&, AcDbEntity* entity) {
        classes.push_back(kvwin32::ToUtf8(entity->isA()->name()));
        results.push_back(std::to_string(EntityToGeometry(entity, geometry, definitions)));
    });
    const std::vector<std::string> wantClasses{
        "AcDbPoint",  "AcDbLine",      "AcDbRay",          "AcDbXline",       "AcDbMline",
        "AcDbCircle", "AcDbArc",       "AcDbEllipse",      "AcDbPolyline",    "AcDb3dPolyline",
        "AcDbSpline", "AcDbFace",      "AcDbPolyFaceMesh", "AcDbPolygonMesh", "AcDbSolid",
        "AcDbHatch",  "AcDb3dSolid",   "AcDbBody",         "AcDbRegion",      "AcDbBlockReference",
        "AcDbText",   "AcDb2dPolyline"};
    EXPECT_EQ(classes, wantClasses);
    // Every row reads its entity; the 2D polyline has none.
    std::vector<std::string> wantResults(21, "1");
    wantResults.push_back("0");
    EXPECT_EQ(results, wantResults);

    std::vector<const std::type_info*> want;
    auto add = [&](const std::type_info& type, int count = 1) { want.insert(want.end(), count, &type); };
    add(typeid(ON_Point));
    add(typeid(ON_LineCurve), 3);
    add(typeid(ON_LineCurve), mlineLines);
    add(typeid(ON_ArcCurve), 2);
    add(typeid(ON_NurbsCurve));
    add(typeid(ON_PolylineCurve), 2);
    add(typeid(ON_NurbsCurve));
    add(typeid(ON_Mesh), 3);
    add(typeid(ON_NurbsSurface));
    add(typeid(ON_LineCurve), hatchLines);
    // A cube as a 3D solid and as a body: six faces of four edges each; the
    // region: its four edges.
    add(typeid(ON_LineCurve), 24 + 24 + 4);
    add(typeid(ON_InstanceRef));
    add(typeid(ON_TextEntity2));
    ASSERT_EQ(geometry.Count(), static_cast<int>(want.size()));
    for (int i = 0; i < geometry.Count(); ++i)
        EXPECT_EQ(typeid(*geometry[i]), *want[static_cast<size_t>(i)]) << "object " << i;
    const auto* door = dynamic_cast<const ON_InstanceRef*>(geometry[geometry.Count() - 2]);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->m_instance_definition_uuid.Data4[0], 7);
    EXPECT_EQ(door->m_xform.m_xform[0][3], 5);
}

} // namespace
