#pragma once
// The modeller's side of the host's ACIS entities: the polyhedral body behind
// a 3D solid, body or region, parsed lazily from the entity's SAT text.
#include <kvformats/polyhedron.h>
#include <kvformats/sat.h>

#include <string>

#include "dbacis.h"

struct AcDbModelerState {
    kvf::Polyhedron body;
    // Why the SAT text gives no modeller body (eNotYetImplemented for curved
    // geometry); eOk when `body` holds the entity's body.
    Acad::ErrorStatus status = Acad::eOk;
    std::string message; // the reader's own words when status is not eOk

    AcDbModelerState() = default;
    AcDbModelerState(const AcDbModelerState& other);
    AcDbModelerState& operator=(const AcDbModelerState&) = delete;
    ~AcDbModelerState();

    // A body that passed the modeller's full check (closed, oriented, bounding
    // a volume, not self-intersecting) need not be checked again before a
    // Boolean. The mark follows the body through copies, including the ones
    // made by setBody from body()'s pointer.
    bool checked() const;
    void setChecked(bool valid);
    static bool isChecked(const void* body);
};

// Reaches the ACIS data of the three entity kinds.
struct AcDbAcisAccess {
    template <class Entity> static AcDbAcisData& data(Entity& entity) { return entity.m_acis; }
    template <class Entity> static const AcDbAcisData& data(const Entity& entity) { return entity.m_acis; }
};

namespace kvacis {

// The entity's modeller state, parsed from its SAT text on first use (a
// failure is printed once, naming `source`). Never null.
AcDbModelerState& model(const AcDbAcisData& data, const std::wstring& source);
// eOk with the body when the state holds one the modeller can use.
Acad::ErrorStatus usableBody(const AcDbAcisData& data, const std::wstring& source, kvf::Polyhedron*& body);
// Replaces the body; the SAT text kept from a drawing goes with the old body.
AcDbModelerState& replaceBody(AcDbAcisData& data);
// Makes one face of neighbouring faces that lie exactly in one plane and on
// either side of their common edge. Returns false when nothing was merged.
bool mergeCoplanarFaces(kvf::Polyhedron& body);
// The SAT reader's error kinds as host statuses.
Acad::ErrorStatus statusOfSatError(kvf::SatErrorKind kind, bool fileExists);

} // namespace kvacis
