#include <unistd.h>

#include <fstream>
#include <iterator>
#include <new>

#include "acedads.h"
#include "dbsol3d.h"
#include "kvhost.h"
#include "testhost.h"
#include "utf8.h"

namespace {

using DatabaseTest = HostTest;

// A new host session works on a new, empty drawing with no file name.
TEST_F(DatabaseTest, NewSessionStartsWithANewDrawing) {
    append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)));
    std::wstring error;
    ASSERT_TRUE(
        kvdrawing::OpenDrawing(kvwin32::FromUtf8(KV_SAMPLES_DIR "/dxf/libredwg_example_2000.dxf"), error));
    const AcDbDatabase* before = db();
    kvhost::StartSession();
    EXPECT_NE(db(), before);
    EXPECT_TRUE(kvdrawing::DrawingPath().empty());
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(space->entityIds().empty());
    space->close();
    kvhost::EndSession();
}

TEST_F(DatabaseTest, OpenRefusalsCarryTheHostStatuses) {
    const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const AcDbObjectId erased = append(new AcDbPoint(AcGePoint3d(1, 1, 1)));
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(object, erased, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(object->erase(), Acad::eOk);
    object->close();

    AcDbEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(entity, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
    EXPECT_EQ(acdbOpenAcDbEntity(entity, erased, AcDb::kForRead), Acad::eWasErased);
    EXPECT_EQ(acdbOpenAcDbEntity(entity, erased, AcDb::kForRead, true), Acad::eOk);
    entity->close();
    AcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, line, AcDb::kForRead), Acad::eNotThatKindOfClass);
    EXPECT_EQ(acdbOpenAcDbEntity(entity, db()->modelSpaceId(), AcDb::kForRead), Acad::eNotThatKindOfClass);

    AcDbEntity* writer = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(writer, line, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(acdbOpenAcDbEntity(entity, line, AcDb::kForWrite), Acad::eWasOpenForWrite);
    EXPECT_EQ(acdbOpenAcDbEntity(entity, line, AcDb::kForRead), Acad::eWasOpenForWrite);
    writer->close();

    AcDbEntity *reader1 = nullptr, *reader2 = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(reader1, line, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbEntity(reader2, line, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(acdbOpenAcDbEntity(entity, line, AcDb::kForWrite), Acad::eWasOpenForRead);
    EXPECT_EQ(static_cast<AcDbLine*>(reader1)->setStartPoint(AcGePoint3d()), Acad::eNotOpenForWrite);
    reader1->close();
    reader2->close();
    EXPECT_EQ(reader2->close(), Acad::eNotOpenForRead);
}

TEST_F(DatabaseTest, EntDelTogglesErasureAndNamesRoundTrip) {
    const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    AcDbObjectId back;
    ASSERT_EQ(acdbGetObjectId(back, name), Acad::eOk);
    EXPECT_EQ(back, id);
    EXPECT_EQ(acdbEntDel(name), RTNORM);
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(acdbEntDel(name), RTNORM);
    EXPECT_FALSE(id.isErased());
    // A table record is no entity to delete.
    ads_name recordName;
    acdbGetAdsName(recordName, db()->layerZero());
    EXPECT_EQ(acdbEntDel(recordName), RTERROR);
}

TEST_F(DatabaseTest, LayerTableFindsNoErasedRecordAndRefusesDuplicates) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(L"Walls");
    AcDbObjectId id;
    ASSERT_EQ(table->add(id, layer), Acad::eOk);
    layer->close();
    auto* twin = new AcDbLayerTableRecord;
    twin->setName(L"WALLS");
    EXPECT_EQ(table->add(twin), Acad::eDuplicateRecordName);
    delete twin;
    AcDbObjectId found;
    EXPECT_EQ(table->getAt(L"walls", found), Acad::eOk);
    EXPECT_EQ(found, id);

    AcDbObject* record = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(record, id, AcDb::kForWrite), Acad::eOk);
    record->erase();
    record->close();
    EXPECT_EQ(table->getAt(L"Walls", found), Acad::eKeyNotFound);
    EXPECT_EQ(table->getAt(L"Walls", found, true), Acad::eOk);
    table->close();
    AcDbLayerTableRecord refused;
    refused.setName(L"Late");
    EXPECT_EQ(table->add(&refused), Acad::eNotOpenForWrite);
}

TEST_F(DatabaseTest, EntityBaseKeepsLayerColourOwnerAndClass) {
    auto* solid = new AcDb3dSolid;
    AcCmColor color;
    color.setRGB(10, 20, 30);
    ASSERT_EQ(solid->setColor(color), Acad::eOk);
    EXPECT_EQ(solid->setLayer(L"NoSuchLayer"), Acad::eKeyNotFound);
    const AcDbObjectId id = append(solid);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(entity->isA()->name(), L"AcDb3dSolid");
    EXPECT_EQ(entity->blockId(), db()->modelSpaceId());
    EXPECT_EQ(entity->layerId(), db()->layerZero());
    EXPECT_TRUE(entity->color().isByColor());
    EXPECT_EQ(entity->color().blue(), 30);
    EXPECT_FALSE(entity->isHighlighted());
    entity->highlight();
    EXPECT_TRUE(entity->isHighlighted());
    entity->close();
    EXPECT_GT(id.handle().value(), 0u);
}

// Vertex numbers are signed 16-bit: the 32768th vertex and the 32768th face
// record are refused, and the counts never wrap.
TEST_F(DatabaseTest, PolyfaceMeshRefusesPastSixteenBitLimits) {
    auto* mesh = new AcDbPolyFaceMesh;
    const AcDbObjectId id = append(mesh);
    ASSERT_EQ(acdbOpenObject(mesh, id, AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < 32767; ++i) {
        auto* vertex = new AcDbPolyFaceMeshVertex(AcGePoint3d(i, 0, 0));
        ASSERT_EQ(mesh->appendVertex(vertex), Acad::eOk) << i;
        vertex->close();
    }
    auto* extra = new AcDbPolyFaceMeshVertex(AcGePoint3d());
    EXPECT_EQ(mesh->appendVertex(extra), Acad::eInvalidMeshVertexIndex);
    delete extra;
    EXPECT_EQ(mesh->numVertices(), 32767);

    struct Case {
        Adesk::Int16 v[4];
        Acad::ErrorStatus expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 0}, Acad::eOk}, {{1, -2, 3, 4}, Acad::eOk}, {{1, 2, -32767, 0}, Acad::eOk}};
    for (const Case& c : cases) {
        auto* face = new AcDbFaceRecord(c.v[0], c.v[1], c.v[2], c.v[3]);
        EXPECT_EQ(mesh->appendFaceRecord(face), c.expected);
        face->close();
    }
    for (int i = 3; i < 32767; ++i) {
        auto* face = new AcDbFaceRecord(1, 2, 3, 0);
        ASSERT_EQ(mesh->appendFaceRecord(face), Acad::eOk);
        face->close();
    }
    auto* face = new AcDbFaceRecord(1, 2, 3, 0);
    EXPECT_EQ(mesh->appendFaceRecord(face), Acad::eInvalidMeshVertexIndex);
    delete face;
    EXPECT_EQ(mesh->numFaces(), 32767);
    auto* late = new AcDbPolyFaceMeshVertex(AcGePoint3d());
    EXPECT_EQ(mesh->appendVertex(late), Acad::eVertexAfterFace);
    delete late;
    mesh->close();
}

TEST_F(DatabaseTest, FaceRecordNamingAMissingVertexIsRefused) {
    AcDbPolyFaceMesh mesh;
    for (int i = 0; i < 3; ++i) {
        auto* vertex = new AcDbPolyFaceMeshVertex(AcGePoint3d(i, 0, 0));
        ASSERT_EQ(mesh.appendVertex(vertex), Acad::eOk);
        vertex->close();
    }
    AcDbFaceRecord bad(1, 2, 4, 0);
    EXPECT_EQ(mesh.appendFaceRecord(&bad), Acad::eInvalidFaceVertexIndex);
}

// Sub-objects appended before the mesh joins the drawing join with it, get
// handles, and the iterator yields vertices first, then face records.
TEST_F(DatabaseTest, PolyfaceBuiltOutsideTheDrawingJoinsWithItsVertices) {
    auto* mesh = new AcDbPolyFaceMesh;
    for (int i = 0; i < 4; ++i) {
        auto* vertex = new AcDbPolyFaceMeshVertex(AcGePoint3d(i, i, 0));
        ASSERT_EQ(mesh->appendVertex(vertex), Acad::eOk);
        vertex->close();
    }
    auto* face = new AcDbFaceRecord(1, 2, 3, 4);
    ASSERT_EQ(mesh->appendFaceRecord(face), Acad::eOk);
    face->close();
    const AcDbObjectId id = append(mesh);

    ASSERT_EQ(acdbOpenObject(mesh, id, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<AcDbObjectIterator> it(mesh->vertexIterator());
    std::vector<std::wstring> classes;
    for (; !it->done(); it->step()) {
        AcDbObject* sub = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(sub, it->objectId(), AcDb::kForRead), Acad::eOk);
        classes.push_back(sub->isA()->name());
        EXPECT_FALSE(sub->getDbHandle().isNull());
        EXPECT_EQ(sub->ownerId(), id);
        sub->close();
    }
    mesh->close();
    EXPECT_EQ(classes, (std::vector<std::wstring>{L"AcDbPolyFaceMeshVertex", L"AcDbPolyFaceMeshVertex",
                                                  L"AcDbPolyFaceMeshVertex", L"AcDbPolyFaceMeshVertex",
                                                  L"AcDbFaceRecord"}));
}

// The drawing as saved, less the handle seed (handles given out are never
// given again, so the seed may grow).
std::string SavedWithoutSeed(const std::string& path) {
    std::wstring error;
    EXPECT_TRUE(kvdrawing::SaveDrawing(kvwin32::FromUtf8(path), error)) << kvwin32::ToUtf8(error);
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const size_t seed = text.find("9\n$HANDSEED\n5\n");
    if (seed != std::string::npos) text.erase(seed, text.find('\n', seed + 15) + 1 - seed);
    return text;
}

// A command that fails with an exception after adding, erasing and changing
// objects (and leaving one open) is reported, and the drawing it leaves is
// the drawing it found, down to the bytes saved; the next command runs.
TEST_F(DatabaseTest, CommandThatThrowsIsRolledBack) {
    AcDbObjectId line, point, mesh;
    {
        line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        point = append(new AcDbPoint(AcGePoint3d(5, 5, 5)));
        auto* pf = new AcDbPolyFaceMesh;
        for (int i = 0; i < 3; ++i) {
            auto* vertex = new AcDbPolyFaceMeshVertex(AcGePoint3d(i, i * i, 0));
            ASSERT_EQ(pf->appendVertex(vertex), Acad::eOk);
            vertex->close();
        }
        auto* face = new AcDbFaceRecord(1, 2, 3, 0);
        ASSERT_EQ(pf->appendFaceRecord(face), Acad::eOk);
        face->close();
        mesh = append(pf);
    }
    char folder[] = "/tmp/kvundo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // Once as built, once read back from its file (saved as read while unchanged).
    std::wstring error;
    for (const bool fromFile : {false, true}) {
        if (fromFile) {
            ASSERT_TRUE(kvdrawing::OpenDrawing(kvwin32::FromUtf8(dir + "/before.dxf"), error));
            AcDbBlockTableRecord* space = nullptr;
            ASSERT_EQ(acdbOpenObject(space, db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
            line = space->entityIds()[0];
            point = space->entityIds()[1];
            mesh = space->entityIds()[2];
            space->close();
        }
        const std::string before = SavedWithoutSeed(dir + "/before.dxf");
        kvhost::RegisterHostCommand(L"THROWS", [&](kvhost::CommandInput&) -> int {
            // A vertex changed first: its mesh is changed through it, not opened.
            AcDbObjectIdArray vertices;
            AcDbEntity* entity = nullptr;
            EXPECT_EQ(acdbOpenAcDbEntity(entity, mesh, AcDb::kForRead), Acad::eOk);
            entity->subObjectIds(vertices);
            entity->close();
            AcDbPolyFaceMeshVertex* vertex = nullptr;
            EXPECT_EQ(acdbOpenObject(vertex, vertices[0], AcDb::kForWrite), Acad::eOk);
            vertex->setPosition(AcGePoint3d(7, 7, 7));
            vertex->close();
            EXPECT_EQ(acdbOpenAcDbEntity(entity, line, AcDb::kForWrite), Acad::eOk);
            entity->erase();
            entity->close();
            AcDbPoint* p = nullptr;
            EXPECT_EQ(acdbOpenObject(p, point, AcDb::kForWrite), Acad::eOk);
            p->setPosition(AcGePoint3d(-1, -1, -1));
            p->setColorIndex(3);
            p->close();
            AcDbPolyFaceMesh* pf = nullptr;
            EXPECT_EQ(acdbOpenObject(pf, mesh, AcDb::kForWrite), Acad::eOk);
            auto* face = new AcDbFaceRecord(3, 2, 1, 0);
            EXPECT_EQ(pf->appendFaceRecord(face), Acad::eOk);
            face->close();
            pf->close();
            AcDbLayerTable* layers = nullptr;
            EXPECT_EQ(db()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
            auto* layer = new AcDbLayerTableRecord;
            layer->setName(L"Added");
            EXPECT_EQ(layers->add(layer), Acad::eOk);
            layer->close();
            layers->close();
            auto* added = new AcDbLine(AcGePoint3d(9, 9, 9), AcGePoint3d(8, 8, 8));
            added->setLayer(L"Added");
            append(added);
            // Left open for read, as a command that fails midway leaves it.
            AcDbEntity* reading = nullptr;
            EXPECT_EQ(acdbOpenAcDbEntity(reading, mesh, AcDb::kForRead), Acad::eOk);
            throw std::bad_alloc();
        });
        console.shown.clear();
        EXPECT_EQ(kvhost::RunCommandLine(L"THROWS"), RTERROR);
        EXPECT_NE(console.shown.find(
                      L"THROWS failed: not enough memory. The drawing is as it was before the command."),
                  std::wstring::npos)
            << kvwin32::ToUtf8(console.shown);
        EXPECT_EQ(SavedWithoutSeed(dir + "/after.dxf"), before)
            << (fromFile ? "read from its file" : "as built");
        // Nothing stays open; the drawing takes the next command's changes.
        AcDbEntity* entity = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(entity, mesh, AcDb::kForWrite), Acad::eOk);
        if (entity) entity->close();
    }
    std::system(("rm -rf " + dir).c_str());
}

TEST(AcArrayTest, GrowsByItsRuleAndKeepsValuesAppendedFromItself) {
    AcArray<int> values(0, 8);
    EXPECT_EQ(values.physicalLength(), 0);
    values.append(1);
    EXPECT_EQ(values.physicalLength(), 8);
    for (int i = 0; i < 8; ++i)
        values.append(values[0]);
    EXPECT_EQ(values.length(), 9);
    EXPECT_EQ(values.physicalLength(), 16);
    EXPECT_EQ(values[8], 1);
}

TEST(AcCmColorTest, MethodsAndIndices) {
    AcCmColor color;
    EXPECT_TRUE(color.isByLayer());
    EXPECT_EQ(color.colorIndex(), 256);
    color.setColorIndex(0);
    EXPECT_TRUE(color.isByBlock());
    color.setColorIndex(1);
    EXPECT_TRUE(color.isByACI());
    EXPECT_EQ(color.red(), 255);
    color.setRGB(1, 2, 3);
    EXPECT_TRUE(color.isByColor());
    color.setColorMethod(AcCmEntityColor::kNone);
    EXPECT_TRUE(color.isNone());
}

} // namespace
