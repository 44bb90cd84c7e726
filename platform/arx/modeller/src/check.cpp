// Validity of solid operands. The self-intersection test runs on the
// inexact-constructions kernel: its predicates are exact and it is about ten
// times faster than on exact-kernel meshes.
#include "mesh_internal.h"

#include <CGAL/Polygon_mesh_processing/self_intersections.h>

namespace kvm {

namespace PMP = CGAL::Polygon_mesh_processing;

Status checkSolid(const kvf::Polyhedron& body) {
    if (body.empty()) return Status::Empty;
    std::vector<uint32_t> tri;
    Status status = triangulate(body, tri);
    if (status != Status::Ok) return status;
    std::vector<uint32_t> twin;
    status = detail::computeTwins(tri, body.vertexCount(), twin);
    if (status != Status::Ok) return status;
    if (!(volume(body) > 0.0)) return Status::NoVolume;
    // Pinched vertices stay shared here: split, their fans would touch and
    // count as intersecting; shared, they are neighbours by index.
    const std::vector<uint32_t> extraSource;
    detail::Mesh mesh;
    detail::buildMesh(body.points.data(), body.vertexCount(), extraSource, tri, twin, mesh);
    try {
        if (PMP::does_self_intersect(mesh)) return Status::SelfIntersecting;
    } catch (const std::exception&) {
        return Status::SelfIntersecting;
    }
    return Status::Ok;
}

Status prepareSolid(kvf::Polyhedron& body) {
    body.closed = true;
    return checkSolid(body);
}

} // namespace kvm
