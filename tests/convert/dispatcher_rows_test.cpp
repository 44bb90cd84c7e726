// The dispatcher's rows of the host's block references and texts: the
// definition found by its exact name (the lower index of two alike), the
// reference's transformation in the instance reference, no object when no
// definition has the name; a text gives an empty text entity; a multiline
// or a hatch the host cannot explode gives nothing, the multiline with its
// text.
#include <cmath>

#include "convert_fixture.h"
#include "dbfiler.h"

namespace {

class DispatcherRowsTest : public GeometryListTest {
  protected:
    // A block of the given name with its base point, and a reference to it
    // at (5, 6, 7) turned a quarter turn and scaled by 2, open for read.
    AcDbBlockReference* reference(const wchar_t* name) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db()->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* record = new AcDbBlockTableRecord;
        record->setName(name);
        record->setOrigin(AcGePoint3d(1, 0, 0));
        AcDbObjectId recordId;
        EXPECT_EQ(table->add(recordId, record), Acad::eOk);
        record->close();
        table->close();
        auto* made = new AcDbBlockReference(AcGePoint3d(5, 6, 7), recordId);
        made->setRotation(std::atan(1.0) * 2);
        made->setScaleFactors(AcGeScale3d(2, 2, 2));
        AcDbBlockReference* opened = nullptr;
        EXPECT_EQ(acdbOpenObject(opened, append(made), AcDb::kForRead), Acad::eOk);
        return opened;
    }
    void define(const wchar_t* name, unsigned char mark) {
        ON_InstanceDefinition& definition = definitions.AppendNew();
        definition.SetName(name);
        definition.m_uuid.Data4[7] = mark;
    }
};

TEST_F(DispatcherRowsTest, FindsTheFirstDefinitionOfTheExactName) {
    define(L"door", 1);
    define(L"Door", 2);
    define(L"Door", 3);
    AcDbBlockReference* door = reference(L"Door");
    ASSERT_EQ(EntityToGeometry(door, geometry, definitions), 1);
    door->close();
    ASSERT_EQ(geometry.Count(), 1);
    const auto* instance = dynamic_cast<const ON_InstanceRef*>(geometry[0]);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_instance_definition_uuid.Data4[7], 2);
    // The base point (1, 0, 0) lands on the insertion point; (2, 0, 0) one
    // block unit further, scaled by 2 and turned onto the y axis.
    const double want[4][4] = {{0, -2, 0, 5}, {2, 0, 0, 4}, {0, 0, 2, 7}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(instance->m_xform.m_xform[i][j], want[i][j], 1e-12) << i << "," << j;
}

TEST_F(DispatcherRowsTest, NoDefinitionOfTheNameGivesNothing) {
    define(L"DOOR", 1);
    AcDbBlockReference* door = reference(L"Door");
    ON_InstanceRef instance;
    EXPECT_EQ(BlockReferenceToInstanceRef(door, instance, definitions), 0);
    // The transformation is set, the uuid left as it was.
    EXPECT_EQ(instance.m_xform.m_xform[0][3], 5);
    EXPECT_EQ(instance.m_instance_definition_uuid.Data4[7], 0);
    EXPECT_EQ(EntityToGeometry(door, geometry, definitions), 0);
    door->close();
    EXPECT_EQ(geometry.Count(), 0);
}

TEST_F(DispatcherRowsTest, TextGivesAnEmptyTextEntity) {
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, append(new AcDbText(AcGePoint3d(1, 1, 0), L"kitchen")), AcDb::kForRead),
              Acad::eOk);
    ASSERT_EQ(EntityToGeometry(text, geometry, definitions), 1);
    text->close();
    ASSERT_EQ(geometry.Count(), 1);
    const auto* made = dynamic_cast<const ON_TextEntity2*>(geometry[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->TextValue(), L"");
}

// An entity read from the groups given, as the DXF reader reads one.
template <class Entity> Entity* FromGroups(std::vector<AcDbDxfTag> tags) {
    auto* entity = new Entity;
    AcDbDxfFiler filer(tags.data(), tags.size(), AcDbDxfFiler::kR2010);
    entity->dxfInFields(&filer);
    return entity;
}

TEST_F(DispatcherRowsTest, WhatCannotBeExplodedGivesNothing) {
    // Three elements, and two vertices that hold the offsets of none.
    AcDbMline* mline = FromGroups<AcDbMline>(
        {{73, "3"}, {11, "0"}, {21, "0"}, {12, "1"}, {13, "0"}, {23, "1"}, {11, "5"}, {21, "0"}, {12, "1"}});
    // A loop of a spline edge, which the host's explode does not take.
    AcDbHatch* hatch = FromGroups<AcDbHatch>({{100, "AcDbHatch"},
                                              {2, "ANSI31"},
                                              {70, "0"},
                                              {91, "1"},
                                              {92, "0"},
                                              {93, "1"},
                                              {72, "4"},
                                              {94, "3"}});
    SetLastConversionErrorText(L"before");
    for (AcDbEntity* entity : {static_cast<AcDbEntity*>(hatch), static_cast<AcDbEntity*>(mline)}) {
        AcDbEntity* opened = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(opened, append(entity), AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(EntityToGeometry(opened, geometry, definitions), 0);
        opened->close();
        EXPECT_EQ(LastConversionErrorText(),
                  CString(entity == hatch ? L"before" : L"Unable to explode MLINE object"));
    }
    EXPECT_EQ(geometry.Count(), 0);
}

} // namespace
