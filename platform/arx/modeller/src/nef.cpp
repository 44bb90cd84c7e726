// Booleans on CGAL's Nef polyhedra, with exact constructions throughout. The
// corefinement cannot hold two solids that touch along an edge, neither as an
// operand nor as a result (two boxes sharing an edge, united); Nef polyhedra
// can, and they compute every vertex exactly. They are much slower than the
// corefinement, so they serve only where it refuses.
#include "mesh_cgal.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Nef_polyhedron_3.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/boost/graph/convert_nef_polyhedron_to_polygon_mesh.h>
#include <CGAL/boost/graph/copy_face_graph.h>

#include <tbb/parallel_invoke.h>

namespace kvm::detail {
namespace {

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Exact::Point_3>;
using Nef = CGAL::Nef_polyhedron_3<Exact>;
namespace PMP = CGAL::Polygon_mesh_processing;

// A checked body as a Nef polyhedron: each of its solids (the connected
// parts of its surface once shared edges and vertices are split) on its own,
// then their union, which joins them where they touch.
Status toNef(const kvf::Polyhedron& body, Nef& nef) {
    Mesh mesh;
    bool pinched = false, nonManifold = false;
    if (const Status status = bodyToMesh(body, mesh, pinched, nonManifold); status != Status::Ok)
        return status;
    std::vector<Mesh> parts;
    PMP::split_connected_components(mesh, parts);
    nef = Nef();
    for (const Mesh& part : parts) {
        ExactMesh exact;
        CGAL::copy_face_graph(part, exact);
        nef += Nef(exact);
    }
    return Status::Ok;
}

} // namespace

Status nefBoolean(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                  kvf::Polyhedron& result) {
    result.clear();
    try {
        Nef first, second;
        Status statusA = Status::Ok, statusB = Status::Ok;
        tbb::parallel_invoke([&] { statusA = toNef(a, first); }, [&] { statusB = toNef(b, second); });
        if (statusA != Status::Ok) return statusA;
        if (statusB != Status::Ok) return statusB;
        Nef combined = operation == BooleanOperation::Unite       ? first + second
                       : operation == BooleanOperation::Intersect ? first * second
                                                                  : first - second;
        // Faces, edges and points left over inside or outside the solid are
        // not part of it: the result is the closure of its interior.
        combined = combined.regularization();
        std::vector<Exact::Point_3> points;
        std::vector<std::vector<size_t>> polygons;
        CGAL::convert_nef_polyhedron_to_polygon_soup(combined, points, polygons, true);
        RoundedTriangles rounded;
        rounded.points.reserve(3 * points.size());
        rounded.exact.reserve(points.size());
        for (const Exact::Point_3& p : points) {
            bool exact = true;
            for (int k = 0; k < 3; ++k) {
                const std::pair<double, double> bounds = CGAL::to_interval(CGAL::exact(p[k]));
                exact = exact && bounds.first == bounds.second;
                rounded.points.push_back(0.5 * bounds.first + 0.5 * bounds.second);
            }
            rounded.exact.push_back(exact);
        }
        for (const std::vector<size_t>& polygon : polygons) {
            if (polygon.size() != 3) return Status::BooleanFailed;
            for (const size_t v : polygon)
                rounded.triangles.push_back(uint32_t(v));
        }
        return repairRounded(rounded, roundingUnit(rounded.points), result);
    } catch (const std::exception&) {
        result.clear();
        return Status::BooleanFailed;
    }
}

} // namespace kvm::detail
