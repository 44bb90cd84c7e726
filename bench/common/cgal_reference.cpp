#include "cgal_reference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Nef_polyhedron_3.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/convert_nef_polyhedron_to_polygon_mesh.h>

#include <array>
#include <chrono>
#include <exception>
#include <limits>
#include <vector>

namespace kvbench {

DirectResult Direct(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                    bool asFloat) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    auto soup = [asFloat](const kvf::Polyhedron& body) {
        auto coordinate = [&](size_t i) { return asFloat ? double(float(body.points[i])) : body.points[i]; };
        std::vector<Kernel::Point_3> points;
        points.reserve(body.vertexCount());
        for (size_t v = 0; v < body.vertexCount(); ++v)
            points.emplace_back(coordinate(3 * v), coordinate(3 * v + 1), coordinate(3 * v + 2));
        std::vector<std::array<uint32_t, 3>> triangles(body.faceCount());
        for (size_t f = 0; f < body.faceCount(); ++f)
            for (size_t k = 0; k < 3; ++k)
                triangles[f][k] = body.loopVertices[3 * f + k];
        Mesh mesh;
        PMP::polygon_soup_to_polygon_mesh(points, triangles, mesh);
        return mesh;
    };
    const auto start = std::chrono::steady_clock::now();
    Mesh first = soup(a), second = soup(b), out;
    DirectResult result;
    switch (operation) {
    case DirectOperation::Unite:
        result.ok = PMP::corefine_and_compute_union(first, second, out);
        break;
    case DirectOperation::Intersect:
        result.ok = PMP::corefine_and_compute_intersection(first, second, out);
        break;
    case DirectOperation::Subtract:
        result.ok = PMP::corefine_and_compute_difference(first, second, out);
        break;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.faces = out.number_of_faces();
    result.volume = CGAL::to_double(PMP::volume(out));
    return result;
}

double DirectVolume(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    const DirectResult direct = Direct(operation, a, b, false);
    return direct.ok ? direct.volume : std::numeric_limits<double>::quiet_NaN();
}

double ExactVolume(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
    using ExactMesh = CGAL::Surface_mesh<Exact::Point_3>;
    using Nef = CGAL::Nef_polyhedron_3<Exact>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    auto meshOf = [](const kvf::Polyhedron& body) {
        std::vector<Exact::Point_3> points;
        for (size_t v = 0; v < body.vertexCount(); ++v)
            points.emplace_back(body.points[3 * v], body.points[3 * v + 1], body.points[3 * v + 2]);
        std::vector<std::vector<size_t>> polygons;
        for (size_t f = 0; f < body.faceCount(); ++f) {
            const uint32_t l = body.faceLoopStart[f];
            polygons.emplace_back(body.loopVertices.begin() + body.loopStart[l],
                                  body.loopVertices.begin() + body.loopStart[l + 1]);
        }
        ExactMesh mesh;
        PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
        PMP::triangulate_faces(mesh);
        return mesh;
    };
    ExactMesh first = meshOf(a), second = meshOf(b), out;
    bool ok = false;
    const ExactMesh firstCopy = first, secondCopy = second;
    try {
        if (operation == DirectOperation::Unite) ok = PMP::corefine_and_compute_union(first, second, out);
        if (operation == DirectOperation::Intersect)
            ok = PMP::corefine_and_compute_intersection(first, second, out);
        if (operation == DirectOperation::Subtract)
            ok = PMP::corefine_and_compute_difference(first, second, out);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) return out.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(out));
    Nef x(firstCopy), y(secondCopy);
    const Nef result = (operation == DirectOperation::Unite       ? x + y
                        : operation == DirectOperation::Intersect ? x * y
                                                                  : x - y)
                           .regularization();
    std::vector<Exact::Point_3> points;
    std::vector<std::vector<size_t>> polygons;
    CGAL::convert_nef_polyhedron_to_polygon_soup(result, points, polygons, true);
    Exact::FT volume = 0;
    for (const std::vector<size_t>& t : polygons)
        volume += CGAL::determinant(points[t[0]] - CGAL::ORIGIN, points[t[1]] - CGAL::ORIGIN,
                                    points[t[2]] - CGAL::ORIGIN);
    return CGAL::to_double(volume / 6);
}

} // namespace kvbench
