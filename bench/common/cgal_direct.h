#pragma once
// The reference the bridge and the command are measured against: the same
// union computed by CGAL's corefinement called directly on the same
// triangles, from indexed triangles to the result mesh.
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

// Triangles of a polyhedron whose faces are all triangles, with coordinates
// rounded to float as an ON_Mesh holds them.
inline DirectResult DirectUnion(const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    auto soup = [](const kvf::Polyhedron& body) {
        std::vector<Kernel::Point_3> points;
        points.reserve(body.vertexCount());
        for (size_t v = 0; v < body.vertexCount(); ++v)
            points.emplace_back(float(body.points[3 * v]), float(body.points[3 * v + 1]),
                                float(body.points[3 * v + 2]));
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
    result.ok = PMP::corefine_and_compute_union(first, second, out);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.faces = out.number_of_faces();
    result.volume = CGAL::to_double(PMP::volume(out));
    return result;
}

// The median of a benchmark's rounds: one slow round on a busy machine does
// not move it.
inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n == 0 ? 0.0 : n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

} // namespace kvbench
