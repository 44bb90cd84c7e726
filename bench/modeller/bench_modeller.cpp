// Times the modeller's Boolean against CGAL called directly (the corefinement
// runs on one thread; the modeller's checks and conversions use all cores):
// two overlapping spheres of about 250,000 triangles each, and two finely
// tessellated boxes whose faces overlap in their planes. `bench_modeller
// facet` times the division of a curved solid into facets instead.
#include "mesh_gen.h"
#include "mesh_cgal.h"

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

// The stages of one full operand check, each timed on its own.
void checkStages(const char* label, const kvf::Polyhedron& body) {
    auto start = Clock::now();
    std::vector<uint32_t> tri, twin;
    kvm::triangulate(body, tri);
    const double triangulate = seconds(start);
    start = Clock::now();
    const kvm::Status topology = kvm::detail::checkTriangles(body.points, tri, true);
    const double topologyTime = seconds(start);
    start = Clock::now();
    const bool crossing = kvm::detail::trianglesCross(body.points.data(), tri);
    const double crossingTime = seconds(start);
    start = Clock::now();
    bool nonManifold = false;
    kvm::detail::computeTwins(tri, body.points.data(), body.vertexCount(), twin, nonManifold);
    kvm::detail::Mesh mesh;
    kvm::detail::buildMesh(body.points.data(), body.vertexCount(), {}, tri, twin, mesh);
    const double build = seconds(start);
    start = Clock::now();
    const bool sequential = PMP::does_self_intersect<CGAL::Sequential_tag>(mesh);
    const double sequentialTime = seconds(start);
    std::printf(
        "  check stages, %s: triangulate %.3f s, area, topology and volume %.3f s (%s), crossing faces "
        "all cores %.3f s (%s); for comparison CGAL's does_self_intersect one thread %.3f s (%s) after "
        "building its mesh %.3f s\n",
        label, triangulate, topologyTime, kvm::statusText(topology), crossingTime, crossing ? "yes" : "no",
        sequentialTime, sequential ? "yes" : "no", build);
}

void run(const char* title, const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    std::printf("%s: %zu + %zu triangles\n", title, a.faceCount(), b.faceCount());
    kvm::detail::Mesh ma, mb;
    bool pinched = false, nonManifold = false;
    auto start = Clock::now();
    kvm::detail::bodyToMesh(a, ma, pinched, nonManifold);
    kvm::detail::bodyToMesh(b, mb, pinched, nonManifold);
    std::printf("  engine: bodies to CGAL meshes, one after the other %7.3f s (both)\n", seconds(start));
    checkStages("A", a);
    checkStages("B", b);
    // What the host does on reading the two bodies: the full check of each.
    kvm::Body pa(a), pb(b);
    start = Clock::now();
    const kvm::Status checkA = kvm::check(pa);
    const kvm::Status checkB = kvm::check(pb);
    const double check = seconds(start);
    std::printf("  engine: full check of both operands               %7.3f s: %s, %s\n", check,
                kvm::statusText(checkA), kvm::statusText(checkB));
    {
        kvm::detail::Mesh ca = ma, cb = mb, out;
        start = Clock::now();
        PMP::corefine_and_compute_union(ca, cb, out, CGAL::parameters::throw_on_self_intersection(false));
        std::printf("  engine meshes: corefinement alone                   %7.3f s\n", seconds(start));
    }
    kvm::Body result;
    start = Clock::now();
    const kvm::Status status =
        kvm::booleanOperation(kvm::BooleanOperation::Unite, kvm::Body(a), kvm::Body(b), result);
    const double engine = seconds(start);
    std::printf(
        "  engine: union of unchecked operands (checks, conversions, corefinement, repair and check of "
        "the result) %7.3f s: %s, %zu faces, volume %.12g\n",
        engine, kvm::statusText(status), result.faces().faceCount(), kvm::volume(result.faces()));
    start = Clock::now();
    const kvm::Status checkedStatus = kvm::booleanOperation(kvm::BooleanOperation::Unite, pa, pb, result);
    const double checked = seconds(start);
    std::printf(
        "  engine: union of checked operands (conversions, corefinement, repair and check of the result) "
        "%7.3f s: %s, %zu faces\n",
        checked, kvm::statusText(checkedStatus), result.faces().faceCount());
    const double direct = directUnion<CGAL::Exact_predicates_inexact_constructions_kernel>("EPICK", a, b);
    directUnion<CGAL::Exact_predicates_exact_constructions_kernel>("EPECK", a, b);
    std::printf("  engine / direct EPICK union: unchecked operands %.2f; check of both + union of checked "
                "operands %.2f\n",
                engine / direct, (check + checked) / direct);
}

} // namespace

// Arguments: [triangles per operand, default 250000] ["spheres" to skip the boxes]
// Facets of a whole sphere (one face, no edge) at rising FACETRES: the count
// follows segmentsPerTurn squared, the time per facet should stay flat.
void facetSphere() {
    kvf::Brep sphere;
    kvf::BrepSurface surface;
    surface.type = kvf::BrepSurface::Type::Sphere;
    surface.radius = 10;
    sphere.surfaces.push_back(surface);
    sphere.faces.push_back(kvf::BrepFace{});
    sphere.faceLoopStart.push_back(0);
    std::printf("Faceting a sphere of radius 10\n");
    for (const double facetres : {0.5, 2.0, 5.0, 10.0}) {
        kvf::Polyhedron facets;
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        const kvm::Status status = kvm::facet(sphere, facetres, facets, why);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != kvm::Status::Ok) {
            std::printf("FACETRES %5.2f: %s %s\n", facetres, kvm::statusText(status), why.c_str());
            continue;
        }
        const double exact = 4.0 / 3.0 * M_PI * 1000;
        std::printf("FACETRES %5.2f: %4d segments per turn, %8zu facets in %7.3f s (%.2f us per facet), "
                    "volume short by %.2e\n",
                    facetres, kvm::segmentsPerTurn(facetres), facets.faceCount(), seconds,
                    1e6 * seconds / double(facets.faceCount()), (exact - kvm::volume(facets)) / exact);
    }
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && std::string(argv[1]) == "facet") {
        facetSphere();
        return 0;
    }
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
