#pragma once
// The one factory of DXF entity kinds the drawing models. Each entity kind's
// file registers its DXF name with a static AcDbDxfKind; adding a kind is
// adding its file.
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "dbfiler.h"

class AcDbDxfKind {
  public:
    using Create = AcDbEntity* (*)();
    // polylineFlag: for the POLYLINE kinds, the bit of group 70 that selects
    // this kind (64 polyface mesh, 16 polygon mesh, 8 3D polyline), or
    // kPlainPolyline for the 2D polyline, which has none of those bits.
    static constexpr int kPlainPolyline = -1;
    AcDbDxfKind(const char* dxfName, const AcRxClass* cls, Create create, int polylineFlag = 0);

    const char* dxfName;
    const AcRxClass* cls;
    Create create;
    int polylineFlag;
    const AcDbDxfKind* next;

    // The kind for a record, or null when the drawing does not model it.
    static const AcDbDxfKind* find(std::string_view dxfName, int polylineFlags);
    static const AcDbDxfKind* find(const AcRxClass* cls);
};

// Reads the points of the given base codes (x at code, y at code + 10,
// z at code + 20) from the filer's tags; a value that is not a number marks
// the record bad.
void acdbDxfReadPoints(const AcDbDxfFiler* filer, std::initializer_list<std::pair<int, AcGePoint3d*>> points);
