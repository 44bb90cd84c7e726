#pragma once
// Shared by the operation families: triangles of a body, their edge topology
// and the CGAL meshes built from them.
#include "kvmodeller/modeller.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

namespace kvm::detail {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr uint32_t kNone = UINT32_MAX;

// Indices in range, loops of at least 3 vertices, faces with a loop, finite points.
Status validate(const kvf::Polyhedron& body);

// Edge topology of a closed triangle set. Corner c = 3t + k of triangle t
// starts the directed edge tri[c] -> tri[3t + (k+1)%3]; twin[c] is the corner
// that starts the reverse edge.
Status computeTwins(const std::vector<uint32_t>& triangles, size_t vertexCount, std::vector<uint32_t>& twin);

// Gives every extra fan of triangles around a pinched vertex its own vertex:
// appends to `extraSource` the original index of each new vertex (numbered
// from vertexCount on) and rewrites the triangles. Returns the new count.
size_t splitPinchedVertices(std::vector<uint32_t>& triangles, size_t vertexCount,
                            const std::vector<uint32_t>& twin, std::vector<uint32_t>& extraSource);

// Builds the halfedge mesh directly from triangles whose twins are known, in
// one linear pass (no per-face search, no border halfedges).
void buildMesh(const double* points, size_t vertexCount, const std::vector<uint32_t>& extraSource,
               const std::vector<uint32_t>& triangles, const std::vector<uint32_t>& twin, Mesh& mesh);

// Triangulates, checks closed, oriented and edge-manifold, and builds a mesh
// on which each pinched vertex is split into one vertex per fan; `pinched`
// tells whether there was one.
Status bodyToMesh(const kvf::Polyhedron& body, Mesh& mesh, bool& pinched);

// Makes vertices with equal coordinates one vertex (one linear pass).
void mergeCoincidentVertices(kvf::Polyhedron& body);

// A mesh's faces as a body (triangles stay triangles; shared vertices stay shared).
void meshToBody(const Mesh& mesh, kvf::Polyhedron& body);

} // namespace kvm::detail
