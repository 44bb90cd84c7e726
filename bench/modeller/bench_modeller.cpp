// Times the modeller's Boolean against CGAL called directly, on one thread:
// two overlapping spheres of about 250,000 triangles each, and two finely
// tessellated boxes whose faces overlap in their planes.
#include "mesh_gen.h"
#include "mesh_internal.h"

#include <kvmodeller/modeller.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

template <class Kernel> CGAL::Surface_mesh<typename Kernel::Point_3> soupMesh(const kvf::Polyhedron& body) {
    std::vector<typename Kernel::Point_3> points;
    points.reserve(body.vertexCount());
    for (size_t v = 0; v < body.vertexCount(); ++v)
        points.emplace_back(body.points[3 * v], body.points[3 * v + 1], body.points[3 * v + 2]);
    std::vector<std::array<uint32_t, 3>> triangles(body.faceCount());
    for (size_t f = 0; f < body.faceCount(); ++f)
        for (int k = 0; k < 3; ++k)
            triangles[f][size_t(k)] = body.loopVertices[3 * f + size_t(k)];
    CGAL::Surface_mesh<typename Kernel::Point_3> mesh;
    PMP::polygon_soup_to_polygon_mesh(points, triangles, mesh);
    return mesh;
}

template <class Kernel>
double directUnion(const char* label, const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    auto start = Clock::now();
    auto ma = soupMesh<Kernel>(a), mb = soupMesh<Kernel>(b);
    const double build = seconds(start);
    decltype(ma) out;
    start = Clock::now();
    const bool done = PMP::corefine_and_compute_union(ma, mb, out);
    const double boolean = seconds(start);
    const double volume = CGAL::to_double(PMP::volume(out));
    std::printf("  CGAL direct, %-6s  build meshes (polygon soup) %7.3f s   union %7.3f s   %s, %zu faces, "
                "volume %.12g\n",
                label, build, boolean, done ? "ok" : "FAILED", size_t(out.number_of_faces()), volume);
    return boolean;
}

void run(const char* title, const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    std::printf("%s: %zu + %zu triangles\n", title, a.faceCount(), b.faceCount());
    kvm::detail::Mesh ma, mb;
    bool pinched = false;
    auto start = Clock::now();
    kvm::detail::bodyToMesh(a, ma, pinched);
    kvm::detail::bodyToMesh(b, mb, pinched);
    std::printf("  engine: bodies to CGAL meshes                 %7.3f s (both)\n", seconds(start));
    start = Clock::now();
    const kvm::Status checkA = kvm::checkSolid(a);
    const kvm::Status checkB = kvm::checkSolid(b);
    const double checks = seconds(start);
    std::printf("  engine: full operand check (checkSolid)       %7.3f s (both): %s, %s\n", checks,
                kvm::statusText(checkA), kvm::statusText(checkB));
    // The corefinement alone on the engine's meshes, with and without its
    // test for crossing faces near the cut, separates that test's cost.
    for (const bool nearCutTest : {false, true}) {
        kvm::detail::Mesh ca = ma, cb = mb, out;
        start = Clock::now();
        PMP::corefine_and_compute_union(ca, cb, out,
                                        CGAL::parameters::throw_on_self_intersection(nearCutTest));
        std::printf("  engine meshes: corefinement alone, %-27s %7.3f s\n",
                    nearCutTest ? "with the near-cut test" : "without the near-cut test", seconds(start));
    }
    kvf::Polyhedron result;
    start = Clock::now();
    const kvm::Status status = kvm::booleanOperation(kvm::BooleanOperation::Unite, a, b, result);
    const double engine = seconds(start);
    std::printf(
        "  engine: union (conversions, operand checks, corefinement, result body) %7.3f s: %s, %zu faces, "
        "volume %.12g\n",
        engine, kvm::statusText(status), result.faceCount(), kvm::volume(result));
    const double direct = directUnion<CGAL::Exact_predicates_inexact_constructions_kernel>("EPICK", a, b);
    directUnion<CGAL::Exact_predicates_exact_constructions_kernel>("EPECK", a, b);
    std::printf("  engine union / direct EPICK union: %.2f; with both full checks: %.2f\n", engine / direct,
                (engine + checks) / direct);
}

} // namespace

// Arguments: [triangles per operand, default 250000] ["spheres" to skip the boxes]
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const size_t triangles = argc > 1 ? size_t(std::atol(argv[1])) : 250000;
    const size_t rings = kvbench::uvSphereRings(triangles);
    const kvf::Polyhedron a = kvbench::uvSphere(rings, 0, 0, 0, 1.0),
                          b = kvbench::uvSphere(rings, 0.61, 0.37, 0.23, 0.9);
    // The first pass pays for first touches of fresh memory; the second shows the steady cost.
    run("Two overlapping spheres, pass 1", a, b);
    run("Two overlapping spheres, pass 2", a, b);
    if (argc > 2 && std::string(argv[2]) == "spheres") return 0;
    const size_t cells = size_t(std::lround(std::sqrt(double(triangles) / 12.0)));
    const double lo1[3] = {0, 0, 0}, hi1[3] = {1, 1, 1}, lo2[3] = {0.5, 0.25, 0}, hi2[3] = {1.5, 1.25, 1};
    run("Two tessellated boxes overlapping in their top and bottom planes",
        kvbench::box(lo1, hi1, cells, true), kvbench::box(lo2, hi2, cells + 7, true));
    return 0;
}
