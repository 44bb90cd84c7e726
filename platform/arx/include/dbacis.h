#pragma once
// The ACIS data that 3D solids, bodies and regions carry: SAT text, kept
// verbatim (lines joined by '\n') so that a drawing saves what it read, and
// the modeller body behind it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dbmain.h"

namespace AcDb {
enum BoolOperType { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
}

// The modeller's side of an ACIS entity (defined by the modeller glue).
struct AcDbModelerState;

struct ACAD_API AcDbAcisData {
    // The SAT text as read. It stays until the body changes; a changed body
    // is written as SAT anew when the drawing is saved. The text never
    // changes in place, so copies share it: a copy of a solid read from a
    // drawing would otherwise copy hundreds of megabytes.
    std::shared_ptr<const std::string> sat;
    short modelerVersion = 1; // DXF group 70 of AcDbModelerGeometry
    // How messages about the data name it: the entity it came from (DXF
    // name and handle) or the SAT file it was read from. Copies keep it.
    std::wstring source;
    // The modeller body, parsed from `sat` on first use or set by a change.
    mutable std::unique_ptr<AcDbModelerState> model;

    AcDbAcisData();
    ~AcDbAcisData();
    AcDbAcisData(const AcDbAcisData& other);
    AcDbAcisData& operator=(const AcDbAcisData& other);

    bool isNull() const;
    bool hasSat() const { return sat && !sat->empty(); }
    // The kept text, empty when there is none.
    const std::string& satText() const;
    // Replaces the text and forgets the body parsed from the old one.
    void setSat(std::string text);
    // The DXF groups 1 and 3 of the modeller data, as AutoCAD writes them
    // for R2000 to R2010: each SAT line ciphered and cut into 255-character
    // pieces.
    Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer);
    Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const;
    // Hands the text that dxfOut writes to `sink`, in pieces of whole lines:
    // the kept text, or the body written as SAT. Nothing reaches the sink
    // when the body cannot be written; the reason goes to `why` when given,
    // else to the command line.
    Acad::ErrorStatus satOut(const std::function<void(std::string_view)>& sink,
                             std::string* why = nullptr) const;
};
