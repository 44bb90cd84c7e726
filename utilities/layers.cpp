// Layers and appending entities to model space.
#include <memory>

#include "utilities.h"

namespace {

AcDbDatabase* Drawing() {
    return acdbHostApplicationServices()->workingDatabase();
}

// A new record that no table took belongs to nobody: it is deleted here.
void DiscardIfNotAdded(AcDbObject* record, Acad::ErrorStatus addStatus) {
    if (addStatus == Acad::eOk)
        record->close();
    else
        delete record;
}

} // namespace

Acad::ErrorStatus GetLayerId(const CString& name, int create, AcDbObjectId& id) {
    AcDbLayerTable* table = nullptr;
    if (const Acad::ErrorStatus es = Drawing()->getLayerTable(table, AcDb::kForWrite); es != Acad::eOk)
        return es;
    AcDbObjectId found;
    const Acad::ErrorStatus lookup = table->getAt(name, found);
    table->close();
    if (lookup == Acad::eOk) {
        id = found;
        return Acad::eOk;
    }
    if (!create) return Acad::eNullObjectId;
    if (const Acad::ErrorStatus es = Drawing()->getLayerTable(table, AcDb::kForWrite); es != Acad::eOk)
        return es;
    auto* record = new AcDbLayerTableRecord;
    record->setName(name);
    const Acad::ErrorStatus added = table->add(id, record);
    DiscardIfNotAdded(record, added);
    table->close();
    return added;
}

AcDbObjectId GetLayerId(const CString& name, int create) {
    AcDbObjectId id;
    GetLayerId(name, create, id);
    return id;
}

Acad::ErrorStatus GetLayerColorIndex(const CString& name, int& index) {
    AcDbLayerTable* table = nullptr;
    if (const Acad::ErrorStatus es = Drawing()->getLayerTable(table, AcDb::kForRead); es != Acad::eOk)
        return es;
    AcDbLayerTableRecord* record = nullptr;
    const Acad::ErrorStatus lookup = table->getAt(name, record, AcDb::kForRead);
    if (lookup == Acad::eOk) {
        index = record->color().colorIndex();
        record->close();
    }
    table->close();
    return lookup;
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
    AcDbObject* object = nullptr;
    if (const Acad::ErrorStatus es = acdbOpenObject(object, id, AcDbBlockTableRecord::desc(), AcDb::kForRead);
        es != Acad::eOk)
        return es;
    auto* record = static_cast<AcDbBlockTableRecord*>(object);
    ACHAR* text = nullptr;
    if (const Acad::ErrorStatus es = record->getName(text); es != Acad::eOk) {
        record->close();
        return es;
    }
    name = text;
    acutDelString(text);
    record->close();
    return Acad::eOk;
}

CString GetBlockName(const AcDbObjectId& id) {
    CString name;
    GetBlockName(id, name);
    return name;
}

Acad::ErrorStatus CreateLayer(const CString& name, AcDbObjectId& id, int rgb, int frozen, int locked,
                              int off) {
    AcDbLayerTable* table = nullptr;
    if (const Acad::ErrorStatus es = Drawing()->getLayerTable(table, AcDb::kForWrite); es != Acad::eOk)
        return es;
    AcDbObjectId found;
    const Acad::ErrorStatus lookup = table->getAt(name, found);
    table->close();
    if (lookup == Acad::eOk) {
        id = found;
        return Acad::eOk;
    }
    AcCmColor color;
    color.setRGB(static_cast<Adesk::UInt8>(rgb & 0xFF), static_cast<Adesk::UInt8>((rgb >> 8) & 0xFF),
                 static_cast<Adesk::UInt8>((rgb >> 16) & 0xFF));
    if (const Acad::ErrorStatus es = Drawing()->getLayerTable(table, AcDb::kForWrite); es != Acad::eOk)
        return es;
    auto* record = new AcDbLayerTableRecord;
    record->setName(name);
    record->setColor(color);
    record->setIsFrozen(frozen != 0);
    record->setIsLocked(locked != 0);
    record->setIsOff(off != 0);
    const Acad::ErrorStatus added = table->add(id, record);
    DiscardIfNotAdded(record, added);
    table->close();
    return added;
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
    AcDbBlockTable* table = nullptr;
    if (const Acad::ErrorStatus es = Drawing()->getBlockTable(table, AcDb::kForRead); es != Acad::eOk)
        return es;
    AcDbBlockTableRecord* space = nullptr;
    const Acad::ErrorStatus opened = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    if (opened != Acad::eOk) return opened;
    const Acad::ErrorStatus appended = space->appendAcDbEntity(id, entity);
    space->close();
    return appended;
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
