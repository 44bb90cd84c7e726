#pragma once
// The reference the bridge, the command and the modeller are measured
// against, and the tests' independent volumes: the same operation computed by
// CGAL called directly. Compiled once (cgal_reference.cpp) for every test and
// benchmark that links kvreference.
#include <kvformats/polyhedron.h>

#include <cstddef>

namespace kvbench {

struct DirectResult {
    double seconds = 0.0;
    bool ok = false;
    size_t faces = 0;
    double volume = 0.0;
};

enum class DirectOperation { Unite = 0, Intersect = 1, Subtract = 2 };

// a op b by CGAL's corefinement on meshes built from the triangles of two
// polyhedra whose faces are all triangles. With `asFloat` the coordinates are
// first rounded to float, as an ON_Mesh holds them.
DirectResult Direct(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                    bool asFloat);

// The volume of a op b by Direct on the coordinates as they are; NaN when
// CGAL fails. The tests' independent volume.
double DirectVolume(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b);

// The benchmarks' reference: the union of two meshes as ON_Mesh holds them.
inline DirectResult DirectUnion(const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    return Direct(DirectOperation::Unite, a, b, true);
}

// The exact volume of a op b: CGAL's corefinement with exact constructions,
// or, where a result touches itself along an edge and the corefinement
// refuses, CGAL's Nef polyhedra; faces are triangulated by CGAL. NaN when
// neither gives a result. For tests: slow on large bodies.
double ExactVolume(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b);

} // namespace kvbench
