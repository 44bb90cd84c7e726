#pragma once
// Shared by the operation families: triangles of a body, their edge topology,
// the test for crossing faces and the rounding of exact results to doubles.
// Free of CGAL, so that the families that need no CGAL type do not compile
// it; the CGAL meshes are in mesh_cgal.h.
#include "kvmodeller/modeller.h"

#include <vector>

namespace kvm::detail {

constexpr uint32_t kNone = UINT32_MAX;

struct BodyAccess {
    static void setChecked(Body& body, bool checked) { body.checked_ = checked; }
};

// Indices in range, loops of at least 3 vertices, faces with a loop, finite points.
Status validate(const kvf::Polyhedron& body);

// Edge topology of a closed triangle set. Corner c = 3t + k of triangle t
// starts the directed edge tri[c] -> tri[3t + (k+1)%3]; twin[c] is the corner
// that starts the reverse edge. Where solids touch along an edge (four or
// more faces), the faces around it are sorted by angle and each face is the
// twin of its neighbour across the solid wedge between them, so that every
// solid keeps its own surface; `nonManifold` tells whether there was such an
// edge.
Status computeTwins(const std::vector<uint32_t>& triangles, const double* points, size_t vertexCount,
                    std::vector<uint32_t>& twin, bool& nonManifold);

// Gives every extra fan of triangles around a vertex its own vertex (a
// pinched vertex, and the ends of an edge where solids touch): appends to
// `extraSource` the original index of each new vertex (numbered from
// vertexCount on) and rewrites the triangles. Returns the new count.
size_t splitPinchedVertices(std::vector<uint32_t>& triangles, size_t vertexCount,
                            const std::vector<uint32_t>& twin, std::vector<uint32_t>& extraSource);

// Makes vertices with equal coordinates one vertex (one linear pass). Returns
// the map from old to new vertex numbers.
std::vector<uint32_t> mergeCoincidentVertices(std::vector<double>& points);

// True when two of the triangles cross or touch other than along a common
// edge or at a common vertex (by index). With `suspect`, only pairs with at
// least one suspect triangle are tested: the others are known not to cross.
bool trianglesCross(const double* points, const std::vector<uint32_t>& triangles,
                    const std::vector<char>* suspect = nullptr);

// The area, topology and volume parts of the full check on a triangle set;
// without `topology`, only the volume.
Status checkTriangles(const std::vector<double>& points, const std::vector<uint32_t>& triangles,
                      bool topology);

// A triangle set computed exactly and rounded to doubles: `exact[v]` tells
// whether vertex v's doubles are its exact coordinates (a vertex of an
// operand); the others were rounded.
struct RoundedTriangles {
    std::vector<double> points;
    std::vector<uint32_t> triangles;
    std::vector<char> exact;
};

// Makes a valid solid of a rounded exact result: merges what rounding put on
// one point, or within a few rounding units (`unit`: the spacing of the
// rounded coordinates at the largest one) of an operand's vertex or of
// another rounded vertex, removes what that leaves degenerate, splits
// triangles that rounding flattened, and checks the outcome (crossing faces
// are looked for around the vertices that moved). Ok with the body, or the
// reason it could not be made valid (the body is then empty).
Status repairRounded(const RoundedTriangles& rounded, double unit, kvf::Polyhedron& body);

// The spacing of doubles at the largest of the coordinates.
double roundingUnit(const std::vector<double>& points);

// a op b on CGAL's Nef polyhedra with exact constructions: for operands
// where solids touch along an edge, results that corefinement refuses
// because they would, and results whose rounding corefinement's vertices
// break. The result is rounded and repaired as above.
Status nefBoolean(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                  kvf::Polyhedron& result);

} // namespace kvm::detail
