#pragma once
// The ACIS data that 3D solids, bodies and regions carry: SAT text, kept
// verbatim (lines joined by '\n') so that a drawing saves what it read.
#include <string>

#include "dbmain.h"

struct AcDbAcisData {
    std::string sat;
    short modelerVersion = 1; // DXF group 70 of AcDbModelerGeometry

    bool isNull() const { return sat.empty(); }
    // The DXF groups 1 and 3 of the modeller data, as AutoCAD writes them
    // for R2000 to R2010: each SAT line ciphered and cut into 255-character
    // pieces.
    Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer);
    Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const;
};
