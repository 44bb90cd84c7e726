#pragma once
// What the conversion module's readers and writers share: reading a
// sub-object of a vertex-list entity, and appending a new entity.
#include <memory>

#include "convert.h"
#include "utilities.h"

// Opens a sub-object for read as the expected kind, reads it and closes it.
// False when it could not be opened as that kind.
template <class T, class Read> bool ReadSubObject(const AcDbObjectId& id, Read read) {
    T* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    read(*object);
    object->close();
    return true;
}

// Appends a new entity to model space with the layer and colour and closes
// it. One the drawing refused belongs to nobody and is deleted. Returns the
// status of the append.
inline Acad::ErrorStatus AppendAndClose(std::unique_ptr<AcDbEntity> entity, const CString& layer,
                                        const AcCmColor& color) {
    const Acad::ErrorStatus es = AppendEntity(entity.get(), layer, color);
    if (es == Acad::eOk) entity.release()->close();
    return es;
}
