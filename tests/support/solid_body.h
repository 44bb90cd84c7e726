#pragma once
// The modeller body behind a solid's body() pointer, for tests that look at
// the faces the host computed or give a solid faces of their own.
#include <kvformats/polyhedron.h>
#include <kvmodeller/modeller.h>

#include "modeler_state.h"

namespace kvtest {

// The faces of the body that body() of a solid, body or region gave.
inline const kvf::Polyhedron& polyhedron(const void* body) {
    AcDbModelerState* state = nullptr;
    kvacis::usableBody(*static_cast<const AcDbAcisData*>(body), state);
    return state->body.faces();
}

// A modeller body made of the given faces, for setBody.
class BodyOf {
  public:
    explicit BodyOf(const kvf::Polyhedron& faces) { kvacis::replaceBody(m_data).body = kvm::Body(faces); }
    operator const void*() const { return &m_data; }

  private:
    AcDbAcisData m_data;
};

} // namespace kvtest
