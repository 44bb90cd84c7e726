// Writes a drawing of about the size asked, for tests of long saves: a few
// lines and one 3D solid whose SAT text fills the rest.
//
// usage: make_large_drawing OUT.dxf MEGABYTES
#include <cstdio>
#include <cstdlib>

#include "dbapserv.h"
#include "dbents.h"
#include "dbsol3d.h"
#include "dbsymtb.h"
#include "sat_filler.h"
#include "utf8.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_large_drawing OUT.dxf MEGABYTES\n");
        return 2;
    }
    const size_t bytes = size_t(std::atof(argv[2]) * 1e6);
    AcDbDatabase db;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return 1;
    for (int i = 0; i < 10; ++i) {
        auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
        space->appendAcDbEntity(line);
        line->close();
    }
    // The DXF form of SAT text is about as long as the text itself.
    auto* solid = new AcDb3dSolid;
    solid->setSatText(kvbench::fillerSatText(bytes));
    space->appendAcDbEntity(solid);
    solid->close();
    space->close();
    if (db.dxfOut(kvwin32::FromUtf8(argv[1]).c_str()) != Acad::eOk) {
        std::fprintf(stderr, "%s\n", kvwin32::ToUtf8(db.lastDxfError()).c_str());
        return 1;
    }
    return 0;
}
