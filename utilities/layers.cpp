// Layers and appending entities to model space.
#include <memory>

#include "object_guards.h"

namespace {

AcDbDatabase* Drawing() {
    return acdbHostApplicationServices()->workingDatabase();
}

OpenedObject<AcDbLayerTable> LayerTable(AcDb::OpenMode mode) {
    return OpenedObject<AcDbLayerTable>(
        [mode](AcDbLayerTable*& table) { return Drawing()->getLayerTable(table, mode); });
}

// The id of the layer of that name; when there is none and a new one is
// wanted, a new layer set up by setUp is added.
template <class SetUp>
Acad::ErrorStatus FindOrAddLayer(const CString& name, bool add, AcDbObjectId& id, SetUp setUp) {
    const OpenedObject<AcDbLayerTable> table = LayerTable(AcDb::kForWrite);
    if (!table.ok()) return table.status();
    AcDbObjectId found;
    if (table->getAt(name, found) == Acad::eOk) {
        id = found;
        return Acad::eOk;
    }
    if (!add) return Acad::eNullObjectId;
    auto record = std::make_unique<AcDbLayerTableRecord>();
    record->setName(name);
    setUp(*record);
    return AppendOrDelete(std::move(record),
                          [&](AcDbLayerTableRecord* taken) { return table->add(id, taken); });
}

} // namespace

Acad::ErrorStatus GetLayerId(const CString& name, int create, AcDbObjectId& id) {
    return FindOrAddLayer(name, create != 0, id, [](AcDbLayerTableRecord&) {});
}

AcDbObjectId GetLayerId(const CString& name, int create) {
    AcDbObjectId id;
    GetLayerId(name, create, id);
    return id;
}

Acad::ErrorStatus GetLayerColorIndex(const CString& name, int& index) {
    const OpenedObject<AcDbLayerTable> table = LayerTable(AcDb::kForRead);
    if (!table.ok()) return table.status();
    const OpenedObject<AcDbLayerTableRecord> record(
        [&](AcDbLayerTableRecord*& found) { return table->getAt(name, found, AcDb::kForRead); });
    if (record.ok()) index = record->color().colorIndex();
    return record.status();
}

int GetLayerColorIndex(const CString& name) {
    int index = 7;
    GetLayerColorIndex(name, index);
    return index;
}

Acad::ErrorStatus GetLayerRgb(const CString& name, int& rgb) {
    int index = 0;
    const Acad::ErrorStatus lookup = GetLayerColorIndex(name, index);
    if (lookup == Acad::eOk) rgb = AciToRgb(index);
    return lookup;
}

int GetLayerRgb(const CString& name) {
    int rgb = 0xFFFFFF;
    GetLayerRgb(name, rgb);
    return rgb;
}

Acad::ErrorStatus GetBlockName(const AcDbObjectId& id, CString& name) {
    const OpenedObject<AcDbBlockTableRecord> record(id, AcDb::kForRead);
    if (!record.ok()) return record.status();
    ACHAR* text = nullptr;
    if (const Acad::ErrorStatus es = record->getName(text); es != Acad::eOk) return es;
    name = text;
    acutDelString(text);
    return Acad::eOk;
}

CString GetBlockName(const AcDbObjectId& id) {
    CString name;
    GetBlockName(id, name);
    return name;
}

Acad::ErrorStatus CreateLayer(const CString& name, AcDbObjectId& id, int rgb, int frozen, int locked,
                              int off) {
    return FindOrAddLayer(name, true, id, [&](AcDbLayerTableRecord& record) {
        record.setColor(RgbToColor(rgb));
        record.setIsFrozen(frozen != 0);
        record.setIsLocked(locked != 0);
        record.setIsOff(off != 0);
    });
}

Acad::ErrorStatus CreateLayer(const CString& name, int rgb, int frozen, int locked, int off) {
    AcDbObjectId id;
    return CreateLayer(name, id, rgb, frozen, locked, off);
}

Acad::ErrorStatus SetEntityLayer(AcDbEntity* entity, const CString& name) {
    if (name == L"") return Acad::eOk;
    AcDbObjectId layer;
    if (const Acad::ErrorStatus es = GetLayerId(name, 1, layer); es != Acad::eOk) return es;
    return entity->setLayer(layer, true, false);
}

Acad::ErrorStatus SetEntityLayerAndColor(AcDbEntity* entity, const CString& name, const int& rgb) {
    if (const Acad::ErrorStatus es = SetEntityLayer(entity, name); es != Acad::eOk) return es;
    return SetEntityRgb(entity, rgb);
}

Acad::ErrorStatus SetEntityLayerAndColor(AcDbEntity* entity, const CString& name, const AcCmColor& color) {
    if (const Acad::ErrorStatus es = SetEntityLayer(entity, name); es != Acad::eOk) return es;
    return entity->setColor(color, true);
}

Acad::ErrorStatus AddToModelSpace(AcDbEntity* entity, AcDbObjectId& id, AcDbBlockTableRecord* record) {
    if (record) return record->appendAcDbEntity(id, entity);
    OpenedObject<AcDbBlockTable> table(
        [](AcDbBlockTable*& blocks) { return Drawing()->getBlockTable(blocks, AcDb::kForRead); });
    if (!table.ok()) return table.status();
    const OpenedObject<AcDbBlockTableRecord> space(
        [&](AcDbBlockTableRecord*& found) { return table->getAt(ACDB_MODEL_SPACE, found, AcDb::kForWrite); });
    table.close();
    if (!space.ok()) return space.status();
    return space->appendAcDbEntity(id, entity);
}

Acad::ErrorStatus AddToModelSpace(AcDbEntity* entity, AcDbBlockTableRecord* record) {
    AcDbObjectId id;
    return AddToModelSpace(entity, id, record);
}

Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const int& rgb, AcDbObjectId& id,
                               AcDbBlockTableRecord* record) {
    if (const Acad::ErrorStatus es = SetEntityLayer(entity, layer); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = SetEntityRgb(entity, rgb); es != Acad::eOk) return es;
    return AddToModelSpace(entity, id, record);
}

Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const int& rgb,
                               AcDbBlockTableRecord* record) {
    AcDbObjectId id;
    return AppendEntity(entity, layer, rgb, id, record);
}

Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const AcCmColor& color,
                               AcDbObjectId& id, AcDbBlockTableRecord* record) {
    if (const Acad::ErrorStatus es = SetEntityLayer(entity, layer); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = entity->setColor(color, true); es != Acad::eOk) return es;
    return AddToModelSpace(entity, id, record);
}

Acad::ErrorStatus AppendEntity(AcDbEntity* entity, const CString& layer, const AcCmColor& color,
                               AcDbBlockTableRecord* record) {
    AcDbObjectId id;
    return AppendEntity(entity, layer, color, id, record);
}
