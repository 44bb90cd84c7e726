#include "dxfregistry.h"

static const AcDbDxfKind*& registryHead() {
    static const AcDbDxfKind* head = nullptr;
    return head;
}

AcDbDxfKind::AcDbDxfKind(const char* name, const AcRxClass* c, Create make, int flag)
    : dxfName(name), cls(c), create(make), polylineFlag(flag), next(registryHead()) {
    registryHead() = this;
}

const AcDbDxfKind* AcDbDxfKind::find(std::string_view name, int polylineFlags) {
    for (const AcDbDxfKind* kind = registryHead(); kind; kind = kind->next) {
        if (name != kind->dxfName) continue;
        if (kind->polylineFlag == kPlainPolyline) {
            if ((polylineFlags & (8 | 16 | 64)) == 0) return kind;
            continue;
        }
        if (kind->polylineFlag == 0 || (polylineFlags & kind->polylineFlag)) return kind;
    }
    return nullptr;
}

const AcDbDxfKind* AcDbDxfKind::find(const AcRxClass* c) {
    for (const AcDbDxfKind* kind = registryHead(); kind; kind = kind->next)
        if (kind->cls == c) return kind;
    return nullptr;
}

void acdbDxfReadPoints(const AcDbDxfFiler* filer,
                       std::initializer_list<std::pair<int, AcGePoint3d*>> points) {
    for (const AcDbDxfTag& tag : *filer) {
        for (const auto& [code, point] : points) {
            if (tag.code == code)
                point->x = filer->readDouble(tag);
            else if (tag.code == code + 10)
                point->y = filer->readDouble(tag);
            else if (tag.code == code + 20)
                point->z = filer->readDouble(tag);
        }
    }
}
