#pragma once
// The CGAL side of the operation families: the kernel whose exact predicates
// they share and the halfedge meshes built from a body's triangles.
#include "mesh_internal.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

namespace kvm::detail {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

inline Kernel::Point_3 pointAt(const double* points, uint32_t v) {
    return Kernel::Point_3(points[3 * size_t(v)], points[3 * size_t(v) + 1], points[3 * size_t(v) + 2]);
}

// Builds the halfedge mesh directly from triangles whose twins are known, in
// one linear pass (no per-face search, no border halfedges).
void buildMesh(const double* points, size_t vertexCount, const std::vector<uint32_t>& extraSource,
               const std::vector<uint32_t>& triangles, const std::vector<uint32_t>& twin, Mesh& mesh);

// A checked body as a halfedge mesh on which every pinched vertex and every
// edge where solids touch is split, so each solid is a closed 2-manifold of
// its own. `pinched` tells whether anything was split, `nonManifold` whether
// an edge was.
Status bodyToMesh(const kvf::Polyhedron& body, Mesh& mesh, bool& pinched, bool& nonManifold);

} // namespace kvm::detail
