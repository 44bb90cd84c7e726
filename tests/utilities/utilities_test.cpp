#include <array>
#include <memory>

#include "kvhost.h"
#include "object_guards.h"
#include "testhost.h"
#include "utilities.h"

namespace {

class UtilitiesTest : public HostTest {
  protected:
    AcDbObjectId appendColoured(const AcCmColor& color, const wchar_t* layer = L"0") {
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
        EXPECT_EQ(AppendEntity(line, layer, color), Acad::eOk);
        const AcDbObjectId id = line->objectId();
        line->close();
        return id;
    }
};

TEST(ErrorStatusTextTest, TableOfTexts) {
    const std::pair<int, const wchar_t*> cases[] = {{0, L"Success"},
                                                    {56, L"Invalid Mesh Vertex Index"},
                                                    {150, L"General Modeling Failure"},
                                                    {432, L"Make Me Proxy And Resurrect"},
                                                    {60, L"Dwg Recovered OK"},
                                                    {19, L""},
                                                    {78, L""},
                                                    {433, L""},
                                                    {-1, L""},
                                                    {1000, L""}};
    for (const auto& [status, text] : cases)
        EXPECT_EQ(ErrorStatusText(status), CString(text)) << status;
    int withText = 0;
    for (int status = 0; status <= 432; ++status)
        withText += ErrorStatusText(status).IsEmpty() ? 0 : 1;
    EXPECT_EQ(withText, 279);
}

TEST(ErrorStatusTextTest, LastErrorTextDescribesTheLatestFailure) {
    SetLastUtilityErrorText(L"");
    EXPECT_EQ(LastUtilityErrorText(), CString(L""));
    SetLastUtilityErrorText(L"Drawing empty");
    EXPECT_EQ(AciToRgb(1), 0x0000FF); // a call that succeeds leaves the text alone
    EXPECT_EQ(LastUtilityErrorText(), CString(L"Drawing empty"));
}

TEST(AciPaletteTest, EntriesAsTheHostDefinesThem) {
    const std::pair<int, int> cases[] = {
        {1, 0x0000FF},   {7, 0xFFFFFF},   {8, 0x808080},   {9, 0xC0C0C0},   {10, 0x0000FF},  {11, 0x8080FF},
        {12, 0x0000A6},  {13, 0x5353A6},  {16, 0x00004D},  {20, 0x0040FF},  {21, 0x809FFF},  {28, 0x000A26},
        {29, 0x131826},  {112, 0x40A600}, {140, 0xFFBF00}, {250, 0x545454}, {251, 0x767676}, {252, 0x989898},
        {253, 0xBBBBBB}, {254, 0xDDDDDD}, {255, 0xFFFFFF}, {256, 0xFFFFFF}, {257, 0xFFFFFF}, {258, 0xFFFFFF},
        {0, 0xFFFFFF},   {259, 0xFFFFFF}};
    for (const auto& [index, rgb] : cases)
        EXPECT_EQ(AciToRgb(index), rgb) << index;
    // 112 is the one entry off the HSV rule; 113 follows it.
    EXPECT_EQ(AciToRgb(113), 0x7CA653);
}

TEST_F(UtilitiesTest, GetEntityRgbFollowsTheColourMethod) {
    ASSERT_EQ(CreateLayer(L"Grey", 0, 0, 0, 0), Acad::eOk);
    AcDbLayerTableRecord* grey = nullptr;
    AcDbObjectId greyId = GetLayerId(L"Grey", 0);
    ASSERT_EQ(acdbOpenObject(grey, greyId, AcDb::kForWrite), Acad::eOk);
    AcCmColor eight;
    eight.setColorIndex(8);
    grey->setColor(eight);
    grey->close();

    auto index = [](int i) {
        AcCmColor c;
        c.setColorIndex(static_cast<Adesk::UInt16>(i));
        return c;
    };
    AcCmColor none;
    none.setColorMethod(AcCmEntityColor::kNone);
    struct Case {
        AcCmColor color;
        const wchar_t* layer;
        int rgb;
    };
    const Case cases[] = {
        {index(1), L"0", 0x0000FF}, {index(112), L"0", 0x40A600}, {RgbToColor(0x1E140A), L"0", 0x1E140A},
        {index(0), L"0", 0xFFFFFF}, {none, L"0", 0xFFFFFF},       {index(256), L"Grey", 0x808080}};
    for (const Case& c : cases) {
        const AcDbObjectId id = appendColoured(c.color, c.layer);
        int rgb = 0;
        EXPECT_EQ(GetEntityRgb(id, rgb), Acad::eOk);
        EXPECT_EQ(rgb, c.rgb) << std::hex << c.rgb;
    }
    const AcDbObjectId erased = appendColoured(index(1));
    ASSERT_EQ(DeleteEntity(erased), 1);
    int rgb = 0;
    EXPECT_EQ(GetEntityRgb(erased, rgb), Acad::eWasErased);
    EXPECT_EQ(rgb, 0xFFFFFF);
    EXPECT_EQ(GetEntityRgb(AcDbObjectId()), 0xFFFFFF);
    EXPECT_EQ(GetLayerRgb(L"Grey"), 0x808080);
}

TEST_F(UtilitiesTest, SetEntityRgbStoresBlackAsIndexSeven) {
    AcDbLine line;
    ASSERT_EQ(SetEntityRgb(&line, 0), Acad::eOk);
    EXPECT_TRUE(line.color().isByACI());
    EXPECT_EQ(line.color().colorIndex(), 7);
    ASSERT_EQ(SetEntityRgb(&line, 0x01000000), Acad::eOk);
    EXPECT_TRUE(line.color().isByColor());
    EXPECT_EQ(line.color().red() + line.color().green() + line.color().blue(), 0);
    const AcCmColor pink = RgbToColor(0x8080FF);
    EXPECT_EQ(pink.red(), 255);
    EXPECT_EQ(pink.green(), 128);
    EXPECT_EQ(pink.blue(), 128);
}

TEST_F(UtilitiesTest, LayersAreFoundCreatedAndLeftAlone) {
    AcDbObjectId id;
    EXPECT_EQ(GetLayerId(L"Missing", 0, id), Acad::eNullObjectId);
    EXPECT_TRUE(GetLayerId(L"Missing", 0).isNull());

    ASSERT_EQ(CreateLayer(L"Red", id, 0x0000FF, 1, 0, 1), Acad::eOk);
    AcDbLayerTableRecord* red = nullptr;
    ASSERT_EQ(acdbOpenObject(red, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(red->color().isByColor());
    EXPECT_EQ(red->color().red(), 255);
    EXPECT_TRUE(red->isFrozen());
    EXPECT_TRUE(red->isOff());
    EXPECT_FALSE(red->isLocked());
    red->close();
    AcDbObjectId again;
    ASSERT_EQ(CreateLayer(L"Red", again, 0x00FF00, 0, 1, 0), Acad::eOk);
    EXPECT_EQ(again, id);
    ASSERT_EQ(acdbOpenObject(red, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(red->color().red(), 255);
    EXPECT_FALSE(red->isLocked());
    red->close();
    ASSERT_EQ(CreateLayer(L"Black", 0, 0, 0, 0), Acad::eOk);
    EXPECT_TRUE(GetLayerColorIndex(L"Missing") == 7);
}

TEST_F(UtilitiesTest, AppendEntityPutsLayerColourAndOwner) {
    // A missing layer is made with host defaults; an empty name keeps "0".
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    AcDbObjectId id;
    ASSERT_EQ(AppendEntity(line, L"Fresh", 0, id, nullptr), Acad::eOk);
    line->close();
    EXPECT_EQ(GetEntityLayer(id), CString(L"Fresh"));
    EXPECT_EQ(GetEntityColor(id).colorIndex(), 7);
    EXPECT_EQ(GetLayerColorIndex(L"Fresh"), 7);
    EXPECT_EQ(GetEntityBlockName(id), CString(L"*Model_Space"));
    EXPECT_EQ(GetEntityOwnerId(id), db()->modelSpaceId());
    EXPECT_EQ(GetEntityClassName(id), CString(L"AcDbLine"));
    EXPECT_EQ(GetEntityLinetype(id), CString(L"BYLAYER"));

    auto* point = new AcDbPoint(AcGePoint3d(1, 2, 3));
    ASSERT_EQ(AppendEntity(point, L"", AcCmColor()), Acad::eOk);
    const AcDbObjectId pointId = point->objectId();
    point->close();
    EXPECT_EQ(GetEntityLayer(pointId), CString(L"0"));

    // Given a block table record, the entity goes there and the record stays open.
    AcDbBlockTableRecord* paper = nullptr;
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db()->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(blocks->getAt(ACDB_PAPER_SPACE, paper, AcDb::kForWrite), Acad::eOk);
    blocks->close();
    auto* face = new AcDbFace(AcGePoint3d(), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0));
    ASSERT_EQ(AppendEntity(face, L"0", AcCmColor(), paper), Acad::eOk);
    EXPECT_TRUE(paper->isWriteEnabled());
    paper->close();
    const AcDbObjectId faceId = face->objectId();
    face->close();
    EXPECT_EQ(GetEntityBlockName(faceId), CString(L"*Paper_Space"));

    CString name = L"untouched";
    EXPECT_EQ(GetBlockName(id, name), Acad::eNotThatKindOfClass);
    EXPECT_EQ(name, CString(L"untouched"));
    EXPECT_EQ(GetBlockName(db()->modelSpaceId()), CString(L"*Model_Space"));
    // The out-parameter forms leave their output alone for an id that cannot be opened.
    CString layer = L"kept";
    GetEntityLayer(AcDbObjectId(), layer);
    EXPECT_EQ(layer, CString(L"kept"));
    EXPECT_EQ(GetEntityClassName(AcDbObjectId()), CString(L""));
}

TEST_F(UtilitiesTest, SystemVariablesInTheirThreeKinds) {
    double facetres = 0;
    ASSERT_EQ(SetSysVar(L"FACETRES", 2.5), 1);
    ASSERT_EQ(GetSysVar(L"FACETRES", facetres), 1);
    EXPECT_DOUBLE_EQ(facetres, 2.5);
    double kept = 7;
    EXPECT_EQ(GetSysVar(L"NOSUCHVAR", kept), 0);
    EXPECT_EQ(kept, 7);
    kvhost::RegisterSysVar(L"KVTESTINT", RTSHORT, false, L"0");
    int value = 0;
    ASSERT_EQ(SetSysVar(L"KVTESTINT", 70000), 1);
    ASSERT_EQ(GetSysVar(L"KVTESTINT", value), 1);
    EXPECT_EQ(value, 4464);
    ASSERT_EQ(SetSysVar(L"KVTESTINT", -1), 1);
    ASSERT_EQ(GetSysVar(L"KVTESTINT", value), 1);
    EXPECT_EQ(value, -1);
    CString version;
    ASSERT_EQ(GetSysVar(L"_VERNUM", version), 1);
    EXPECT_EQ(version.Left(1), CString(L"D"));
    EXPECT_EQ(SetSysVar(L"_VERNUM", CString(L"E")), 0);

    ShowMessage(L"Kelvane", 0x30, L"Unsupported file extension '%s'", L"dxf");
    EXPECT_NE(console.shown.find(L"Unsupported file extension 'dxf'"), std::wstring::npos);
    EXPECT_NE(console.shown.find(L"Kelvane"), std::wstring::npos);
}

TEST_F(UtilitiesTest, FaceRecordBuildersNumberVerticesInOrder) {
    AcDbPolyFaceMesh mesh;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(AppendFaceVertex(&mesh, AcGePoint3d(i, 0, 0)), Acad::eOk);
    EXPECT_EQ(AppendFaceRecord(&mesh, 1, 2, 3, 0), Acad::eOk);
    EXPECT_EQ(AppendFaceRecord(&mesh, 1, -2, 3, 4), Acad::eOk);
    EXPECT_EQ(AppendFaceRecord(&mesh, 1, 2, 5, 0), Acad::eInvalidFaceVertexIndex);
    std::unique_ptr<AcDbObjectIterator> it(mesh.vertexIterator());
    std::vector<AcDbObjectId> ids;
    for (; !it->done(); it->step())
        ids.push_back(it->objectId());
    ASSERT_EQ(ids.size(), 6u);
    AcDbVertex* third = nullptr;
    ASSERT_EQ(acdbOpenObject(third, ids[2], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(third->position().x, 2);
    third->close();
    AcDbFaceRecord* quad = nullptr;
    ASSERT_EQ(acdbOpenObject(quad, ids[5], AcDb::kForRead), Acad::eOk);
    Adesk::Boolean visible = true;
    quad->isEdgeVisibleAt(1, visible);
    EXPECT_FALSE(visible);
    quad->isEdgeVisibleAt(0, visible);
    EXPECT_TRUE(visible);
    quad->close();

    AcDb3dPolyline polyline;
    EXPECT_EQ(AppendPolylineVertex(&polyline, AcGePoint3d(1, 2, 3)), Acad::eOk);
    std::unique_ptr<AcDbObjectIterator> pit(polyline.vertexIterator());
    EXPECT_FALSE(pit->done());
}

using Face = std::array<int, 4>;

std::vector<Face> FacesOf(int m, int n, bool mClosed, bool nClosed) {
    AcGePoint3dArray points;
    for (int i = 0; i < m * n; ++i)
        points.append(AcGePoint3d(i, 0, 0));
    AcDbPolygonMesh source(AcDb::kSimpleMesh, static_cast<Adesk::Int16>(m), static_cast<Adesk::Int16>(n),
                           points, mClosed, nClosed);
    AcDbPolyFaceMesh destination;
    EXPECT_EQ(PolygonMeshToPolyFaceMesh(&source, &destination), 1);
    EXPECT_EQ(destination.numVertices(), m * n);
    std::vector<Face> faces;
    std::unique_ptr<AcDbObjectIterator> it(destination.vertexIterator());
    for (; !it->done(); it->step()) {
        AcDbFaceRecord* face = nullptr;
        if (acdbOpenObject(face, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
        Face f{};
        for (Adesk::UInt16 k = 0; k < 4; ++k) {
            Adesk::Int16 v = 0;
            face->getVertexAt(k, v);
            f[k] = v;
        }
        faces.push_back(f);
        face->close();
    }
    return faces;
}

TEST(PolygonMeshToPolyFaceMeshTest, GridsOpenAndClosed) {
    EXPECT_EQ(FacesOf(2, 2, false, false), (std::vector<Face>{{1, 2, 4, 3}}));
    EXPECT_EQ(FacesOf(2, 3, false, true), (std::vector<Face>{{1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}}));
    EXPECT_EQ(FacesOf(3, 2, true, false), (std::vector<Face>{{1, 2, 4, 3}, {3, 4, 6, 5}, {5, 6, 2, 1}}));
    const std::vector<Face> torus = FacesOf(3, 4, true, true);
    ASSERT_EQ(torus.size(), 12u);
    EXPECT_EQ(torus.back(), (Face{12, 9, 1, 4}));
    EXPECT_EQ(FacesOf(3, 4, false, false).size(), 6u);
}

// A damaged drawing can declare a grid far larger than the vertices it holds:
// the copy keeps what it has and does not walk the nominal grid, which here
// is a billion cells, each a face record the host would refuse.
TEST(PolygonMeshToPolyFaceMeshTest, HeaderLargerThanItsVertices) {
    AcGePoint3dArray points;
    for (int i = 0; i < 4; ++i)
        points.append(AcGePoint3d(i, 0, 0));
    AcDbPolygonMesh source(AcDb::kSimpleMesh, 32767, 32767, points, true, true);
    AcDbPolyFaceMesh destination;
    EXPECT_EQ(PolygonMeshToPolyFaceMesh(&source, &destination), 1);
    EXPECT_EQ(destination.numVertices(), 4);
    EXPECT_EQ(destination.numFaces(), 0);
}

// A write open succeeds only when nobody holds the object open.
Acad::ErrorStatus OpenForWrite(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus status = acdbOpenAcDbObject(object, id, AcDb::kForWrite);
    if (status == Acad::eOk) object->close();
    return status;
}

// A line that says when it is deleted.
class WatchedLine : public AcDbLine {
  public:
    explicit WatchedLine(bool& deleted) : m_deleted(deleted) {}
    ~WatchedLine() override { m_deleted = true; }

  private:
    bool& m_deleted;
};

TEST_F(UtilitiesTest, OpenedObjectIsClosedOnEveryPath) {
    const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    auto readAndLeaveEarly = [&](bool early) {
        const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
        EXPECT_TRUE(entity.ok());
        EXPECT_EQ(OpenForWrite(id), Acad::eWasOpenForRead);
        if (early) return 0;
        return 1;
    };
    readAndLeaveEarly(true);
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);
    readAndLeaveEarly(false);
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);

    // Another class is refused with the host's status and nothing stays open.
    const OpenedObject<AcDbCircle> circle(id, AcDb::kForRead);
    EXPECT_FALSE(circle.ok());
    EXPECT_EQ(circle.status(), Acad::eNotThatKindOfClass);
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);

    // Closed early, the object is free at once and the guard has nothing left.
    OpenedObject<AcDbLine> line(id, AcDb::kForWrite);
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.close(), Acad::eOk);
    EXPECT_FALSE(line.ok());
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);

    // An object a host call opens into its argument is closed as well.
    const AcDbObjectId tableId = db()->layerTableId();
    {
        const OpenedObject<AcDbLayerTable> table(
            [this](AcDbLayerTable*& opened) { return db()->getLayerTable(opened, AcDb::kForRead); });
        ASSERT_TRUE(table.ok());
        EXPECT_EQ(OpenForWrite(tableId), Acad::eWasOpenForRead);
    }
    EXPECT_EQ(OpenForWrite(tableId), Acad::eOk);
}

TEST_F(UtilitiesTest, AppendOrDeleteHandsOverOrDeletes) {
    bool deleted = false;
    const Acad::ErrorStatus refused =
        AppendOrDelete(std::make_unique<WatchedLine>(deleted), [](AcDbLine*) { return Acad::eInvalidInput; });
    EXPECT_EQ(refused, Acad::eInvalidInput);
    EXPECT_TRUE(deleted);

    auto line = std::make_unique<WatchedLine>(deleted);
    const WatchedLine* taken = line.get();
    deleted = false;
    AcCmColor color;
    color.setColorIndex(3);
    ASSERT_EQ(AppendOrDelete(std::move(line), L"Guarded", color), Acad::eOk);
    EXPECT_FALSE(deleted);
    const AcDbObjectId id = taken->objectId();
    EXPECT_EQ(OpenForWrite(id), Acad::eOk);
    EXPECT_EQ(GetEntityLayer(id), CString(L"Guarded"));
    EXPECT_EQ(GetEntityColor(id).colorIndex(), 3);
}

} // namespace
