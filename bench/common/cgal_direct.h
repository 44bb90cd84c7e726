#pragma once
// The reference the bridge and the command are measured against, and the
// tests' independent volumes: the same operation computed by CGAL's
// corefinement called directly on the same triangles, from indexed triangles
// to the result mesh.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "mesh_gen.h"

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
inline DirectResult Direct(DirectOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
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

// The benchmarks' reference: the union of two meshes as ON_Mesh holds them.
inline DirectResult DirectUnion(const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    return Direct(DirectOperation::Unite, a, b, true);
}

// The median of a benchmark's rounds: one slow round on a busy machine does
// not move it.
inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n == 0 ? 0.0 : n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

} // namespace kvbench
