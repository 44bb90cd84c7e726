#pragma once
// The host's solid modeller: polyhedral solids (kvf::Polyhedron) combined by
// CGAL corefinement, with the checks, measures and output the host's solid
// entities need. Every operation reports a Status instead of throwing; a body
// it returns is either a valid closed solid or empty (the null solid).
#include <kvformats/polyhedron.h>

#include <string>
#include <vector>

namespace kvm {

enum class Status {
    Ok = 0,
    Empty,                   // the operation needs a body and got the null solid
    InvalidData,             // index out of range, loop of fewer than 3 vertices, non-finite coordinate
    DegenerateFace,          // a face that cannot be triangulated in its plane (collapsed, crossing itself)
    NotClosed,               // an edge with one face only
    InconsistentOrientation, // neighbouring faces run through their common edge the same way
    NonManifoldEdge,         // an edge shared by more than two faces
    NoVolume,                // closed, but the enclosed volume is zero or negative (inside out)
    SelfIntersecting,        // faces cross each other
    BooleanFailed,           // the corefinement could not produce a result
    InvalidTransform,        // singular, non-affine or non-finite matrix
    WriteFailed,             // the STL file could not be written
};

// A short English text for a status, for logs and messages.
const char* statusText(Status status);

// Full check of a solid operand: valid data, closed, consistently oriented,
// edge-manifold (pinched vertices are allowed), positive volume, and no two
// faces crossing. Checks run on double coordinates with exact predicates.
Status checkSolid(const kvf::Polyhedron& body);

class SolidCheck;

// The follow-up run on a body just read from SAT: checks it as an operand
// and gives the status the host reports when it is not one. The second form
// also records in `check` that the body passed, for the owner of the body
// (the host's solid entity) to keep beside it and hand to booleanOperation.
Status prepareSolid(kvf::Polyhedron& body);
Status prepareSolid(kvf::Polyhedron& body, SolidCheck& check);

// The record of a passed full check. It holds a fingerprint of the body's
// arrays, so it covers that body only while the body is unchanged: a body
// edited, transformed or replaced after its check is checked again.
class SolidCheck {
  public:
    bool covers(const kvf::Polyhedron& body) const;

  private:
    friend Status prepareSolid(kvf::Polyhedron& body, SolidCheck& check);
    uint64_t fingerprint_ = 0;
    bool passed_ = false;
};

enum class BooleanOperation { Unite = 0, Intersect = 1, Subtract = 2 };

// result = a op b. A null operand is the empty set: unite gives the other
// operand, intersect gives null, subtract gives a. An empty result is the
// null solid (result.empty()). Operands are checked for being closed,
// oriented and bounding a volume; faces crossing near the intersection are
// detected by the corefinement itself. `result` may alias neither operand.
Status booleanOperation(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                        kvf::Polyhedron& result);
// The same, skipping the operand checks that `checkA` / `checkB` cover.
Status booleanOperation(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                        kvf::Polyhedron& result, const SolidCheck& checkA, const SolidCheck& checkB);

struct Extents {
    double min[3];
    double max[3];
};
// Box around the body's face vertices; Status::Empty for the null solid.
Status extents(const kvf::Polyhedron& body, Extents& box);

// Applies a 4x4 row-major matrix to column vectors (translation in m[3], m[7],
// m[11]; the last row must be 0 0 0 1). A mirroring matrix reverses every loop
// so faces keep facing outwards. The body is unchanged on failure.
Status transform(kvf::Polyhedron& body, const double matrix[16]);

// Signed enclosed volume (positive for an outward-facing closed body).
double volume(const kvf::Polyhedron& body);

// Triangles (three vertex indices each, into body.points) covering every face,
// holes left out, oriented like their face.
Status triangulate(const kvf::Polyhedron& body, std::vector<uint32_t>& triangles);

// The body's faces, triangulated, as an STL file. On failure `error` says why.
Status writeStl(const kvf::Polyhedron& body, const std::string& path, bool ascii, std::string& error);

} // namespace kvm
