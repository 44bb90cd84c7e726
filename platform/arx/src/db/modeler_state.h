#pragma once
// The modeller's side of the host's ACIS entities: the modeller body behind a
// 3D solid, body or region, parsed lazily from the entity's SAT text.
#include <kvformats/sat.h>
#include <kvmodeller/modeller.h>

#include <string>

#include "dbacis.h"

struct AcDbModelerState {
    // The body with the modeller's record of its check.
    kvm::Body body;
    // A solid with curved faces, as it was made (read exactly, or combined
    // from such); `body` then holds its facets at `facetres` (0: none made
    // yet), made again when FACETRES changes.
    kvm::ShapePtr shape;
    double facetres = 0;
    // Why the SAT text gives no modeller body (eNotYetImplemented for curved
    // geometry); eOk when `body` holds the entity's body.
    Acad::ErrorStatus status = Acad::eOk;
    std::string message; // the reader's own words when status is not eOk
};

// Reaches the ACIS data of the three entity kinds.
struct AcDbAcisAccess {
    template <class Entity> static AcDbAcisData& data(Entity& entity) { return entity.m_acis; }
    template <class Entity> static const AcDbAcisData& data(const Entity& entity) { return entity.m_acis; }
};

// The tests reach a solid's modeller body through these, so they leave the
// host runtime as its headers' exports do.
#pragma GCC visibility push(default)
namespace kvacis {

// The entity's modeller state, parsed from its SAT text on first use (a
// failure is printed once, naming the data's source). Never null.
AcDbModelerState& model(const AcDbAcisData& data);
// eOk with the body when the state holds one the modeller can use (a curved
// solid divided into facets at the current FACETRES); the reason otherwise
// (printed when the text was first parsed, or when the facets fail).
Acad::ErrorStatus usableBody(const AcDbAcisData& data, AcDbModelerState*& state);
// Replaces the body; the SAT text kept from a drawing goes with the old body.
AcDbModelerState& replaceBody(AcDbAcisData& data);
// The SAT reader's error kinds as host statuses.
Acad::ErrorStatus statusOfSatError(kvf::SatErrorKind kind, bool fileExists);

} // namespace kvacis
#pragma GCC visibility pop
