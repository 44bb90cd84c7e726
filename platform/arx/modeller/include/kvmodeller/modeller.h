#pragma once
// The host's solid modeller: polyhedral solids (kvf::Polyhedron) combined by
// CGAL corefinement, with CGAL's Nef polyhedra where a result touches itself
// along an edge, and the checks, measures and output the host's solid
// entities need. Every operation reports a Status instead of throwing; a body
// it returns is either a valid closed solid or empty (the null solid).
#include <kvformats/brep.h>
#include <kvformats/polyhedron.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvm {

enum class Status {
    Ok = 0,
    Empty,                   // the operation needs a body and got the null solid
    InvalidData,             // index out of range, loop of fewer than 3 vertices, non-finite coordinate
    DegenerateFace,          // a face that cannot be triangulated in its plane (collapsed, crossing itself)
    ZeroLengthEdge,          // a loop runs from a vertex to the same point
    ZeroAreaFace,            // a triangle whose corners lie on one line
    NotClosed,               // an edge with one face only
    InconsistentOrientation, // neighbouring faces run through their common edge the same way
    NonManifoldEdge,         // an edge shared by more faces than solids can meet at
    NoVolume,                // closed, but the enclosed volume is zero or negative (inside out)
    SelfIntersecting,        // faces cross each other
    BooleanFailed,           // no valid result could be computed
    InvalidTransform,        // singular, non-affine or non-finite matrix
    WriteFailed,             // the STL file could not be written
};

// A short English text for a status, for logs and messages.
const char* statusText(Status status);

namespace detail {
struct BodyAccess;
}

// A body of the modeller and what the modeller knows of it: whether it passed
// the full check. The record travels with the body through copies; a change
// made through edit() drops it, so a body is checked again after any change
// and never twice without one.
class Body {
  public:
    Body() = default;
    explicit Body(kvf::Polyhedron faces) : faces_(std::move(faces)) {}

    const kvf::Polyhedron& faces() const { return faces_; }
    kvf::Polyhedron& edit() {
        checked_ = false;
        return faces_;
    }
    bool empty() const { return faces_.empty(); }
    bool checked() const { return checked_; }

  private:
    friend struct detail::BodyAccess;
    kvf::Polyhedron faces_;
    bool checked_ = false;
};

// The full check of a solid: valid data; no zero-length edge; every face
// triangulates in its plane and no triangle has zero area; closed and
// consistently oriented, where an edge shared by four or more faces is one
// at which solids touch (around the edge, faces alternately enter and leave
// the solid) and vertices may be pinched; positive volume; no two faces
// crossing. Checks run on double coordinates with exact predicates.
Status checkSolid(const kvf::Polyhedron& body);

// checkSolid once per body: a body whose record says it passed is not checked
// again, and a pass is recorded.
Status check(Body& body);

// The clean-up after a body was read from faceted data: neighbouring faces
// that lie exactly in one plane on either side of their common edge become
// one face. Returns false when nothing was merged (the body is unchanged).
bool mergeCoplanarFaces(kvf::Polyhedron& body);

enum class BooleanOperation { Unite = 0, Intersect = 1, Subtract = 2 };

// result = a op b. A null operand is the empty set: unite gives the other
// operand, intersect gives null, subtract gives a. An empty result is the
// null solid. Operands whose record does not say they passed are checked
// first (check them beforehand to keep the record). The result is valid
// before it is returned and carries that record: rounding the exact result
// to doubles never leaves a degenerate or crossing face, and a result that
// touches itself along an edge or at a vertex keeps that edge or vertex
// shared. `result` may alias neither operand.
Status booleanOperation(BooleanOperation operation, const Body& a, const Body& b, Body& result);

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

// The body's faces, triangulated, as an STL file. The file holds single
// precision: a valid solid's coordinates are put on one float grid (the
// spacing of floats at its largest coordinate) and what that leaves
// degenerate is repaired, so the file describes a valid solid as well. On
// failure `error` says why.
Status writeStl(const Body& body, const std::string& path, bool ascii, std::string& error);

// Curved bodies keep their exact form (kvf::Brep) and are divided into facets
// where an operation needs them, at a resolution (the host's FACETRES, 0.01 to
// 10): a full turn of a circle, of a cone, sphere or torus about its axis, or
// the same bend of a spline becomes segmentsPerTurn(facetres) segments,
// max(8, ceil(100 * facetres)). Planar faces are divided only where their
// curved edges are.
int segmentsPerTurn(double facetres);

// The facets of an exact body, in triangles that share the points of the
// edges between them, placed by the body's transform. Not checked: check the
// result as any other body. On failure `why` says what the geometry holds
// that cannot be divided.
Status facet(const kvf::Brep& exact, double facetres, kvf::Polyhedron& out, std::string& why);

// A solid with curved faces as it was made: exact bodies, polyhedral bodies,
// and the Booleans and placements of them. Its facets depend on the
// resolution, so it is kept as made and divided again when the resolution
// changes; the tree is immutable and shared between copies.
class Shape;
using ShapePtr = std::shared_ptr<const Shape>;

class Shape {
  public:
    static ShapePtr exact(kvf::Brep brep);
    static ShapePtr polyhedral(Body body);
    static ShapePtr combined(BooleanOperation operation, ShapePtr a, ShapePtr b);
    // The same solid moved by a 4x4 row-major matrix (as transform()).
    static ShapePtr transformed(const ShapePtr& shape, const double matrix[16]);

    // The solid's facets at a resolution, checked: exact bodies are divided,
    // Booleans computed on the facets. On failure `why` says what failed.
    Status evaluate(double facetres, Body& out, std::string& why) const;

  private:
    enum class Kind { Exact, Polyhedral, Combined };
    Kind kind_ = Kind::Polyhedral;
    std::shared_ptr<const kvf::Brep> brep_;
    Body body_;
    BooleanOperation operation_ = BooleanOperation::Unite;
    ShapePtr a_, b_;
};

} // namespace kvm
