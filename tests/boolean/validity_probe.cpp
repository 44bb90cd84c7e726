// Judges Boolean results read back from saved drawings, with CGAL alone: for
// each case of a manifest (result, operand A, operand B as OBJ files, and the
// operation), whether the result is a valid solid (closed, oriented, no face
// of zero area, no crossing faces by CGAL's exact self-intersection test, on
// each solid where solids touch along an edge or at a vertex), its volume,
// and the exact volume of A op B. One JSON object per case on standard
// output.
//
// usage: validity_probe MANIFEST   (lines: RESULT.obj A.obj B.obj OPERATION)
#include "cgal_reference.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

struct Soup {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<size_t>> faces;
};

bool readObj(const std::string& path, Soup& soup) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            std::array<double, 3> p;
            words >> p[0] >> p[1] >> p[2];
            soup.points.push_back(p);
        } else if (kind == "f") {
            std::vector<size_t> face;
            for (size_t v; words >> v;)
                face.push_back(v - 1);
            soup.faces.push_back(face);
        }
    }
    return true;
}

kvf::Polyhedron polyhedronOf(const Soup& soup) {
    kvf::Polyhedron body;
    for (const auto& p : soup.points)
        body.addPoint(p[0], p[1], p[2]);
    for (const auto& f : soup.faces) {
        std::vector<uint32_t> loop(f.begin(), f.end());
        body.addFace(loop.data(), loop.size());
    }
    return body;
}

struct Verdict {
    bool closedAndOriented = true;
    bool zeroArea = false;
    bool crossing = false;
    double volume = 0;
};

Verdict judge(const Soup& result) {
    Verdict verdict;
    // Closed and oriented: every directed edge is matched by one in reverse,
    // also where solids meet along an edge (points are welded by coordinates,
    // as a reader of the drawing sees them).
    std::map<std::array<double, 3>, size_t> welded;
    std::vector<size_t> id(result.points.size());
    for (size_t v = 0; v < result.points.size(); ++v)
        id[v] = welded.emplace(result.points[v], welded.size()).first->second;
    std::map<std::pair<size_t, size_t>, int> balance;
    std::vector<Kernel::Point_3> points(welded.size());
    for (const auto& [p, v] : welded)
        points[v] = Kernel::Point_3(p[0], p[1], p[2]);
    std::vector<std::array<size_t, 3>> triangles;
    for (const auto& face : result.faces) {
        for (size_t k = 0; k < face.size(); ++k) {
            const size_t a = id[face[k]], b = id[face[(k + 1) % face.size()]];
            if (a < b)
                ++balance[{a, b}];
            else
                --balance[{b, a}];
        }
        for (size_t k = 1; k + 1 < face.size(); ++k)
            triangles.push_back({id[face[0]], id[face[k]], id[face[k + 1]]});
    }
    for (const auto& [edge, count] : balance)
        if (count != 0) verdict.closedAndOriented = false;
    for (const auto& t : triangles)
        if (CGAL::collinear(points[t[0]], points[t[1]], points[t[2]])) verdict.zeroArea = true;
    // Each solid on its own. Faces that share an edge with one other face
    // belong to one solid; where solids touch along an edge, the faces around
    // it are taken in turn by angle, each face that enters a solid with the
    // face after it that leaves it. Each solid is then checked by CGAL.
    std::vector<size_t> parent(triangles.size());
    for (size_t t = 0; t < parent.size(); ++t)
        parent[t] = t;
    auto root = [&parent](size_t t) {
        while (parent[t] != t)
            t = parent[t] = parent[parent[t]];
        return t;
    };
    std::map<std::pair<size_t, size_t>, std::vector<std::pair<size_t, bool>>> sides; // face, runs low -> high
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const size_t a = triangles[t][size_t(k)], b = triangles[t][size_t(k + 1) % 3];
            sides[{std::min(a, b), std::max(a, b)}].push_back({t, a < b});
        }
    for (auto& [edge, around] : sides) {
        if (around.size() == 2) {
            parent[root(around[0].first)] = root(around[1].first);
            continue;
        }
        const Kernel::Point_3 &p = points[edge.first], &q = points[edge.second];
        const Kernel::Vector_3 axis = q - p;
        auto third = [&](size_t t) {
            for (const size_t v : triangles[t])
                if (v != edge.first && v != edge.second) return points[v];
            return p;
        };
        const Kernel::Vector_3 u0 = third(around[0].first) - p;
        const Kernel::Vector_3 u = u0 - axis * ((u0 * axis) / (axis * axis));
        const Kernel::Vector_3 v = CGAL::cross_product(axis, u);
        auto angle = [&](size_t t) {
            const Kernel::Vector_3 w = third(t) - p;
            return std::atan2(w * v, w * u);
        };
        std::sort(around.begin(), around.end(),
                  [&](const auto& x, const auto& y) { return angle(x.first) < angle(y.first); });
        for (size_t i = 0; i < around.size(); ++i)
            if (!around[i].second)
                parent[root(around[i].first)] = root(around[(i + 1) % around.size()].first);
    }
    std::map<size_t, std::vector<std::vector<size_t>>> solids;
    for (size_t t = 0; t < triangles.size(); ++t)
        solids[root(t)].push_back({triangles[t][0], triangles[t][1], triangles[t][2]});
    for (auto& [first, polygons] : solids) {
        std::vector<Kernel::Point_3> soupPoints = points;
        PMP::orient_polygon_soup(soupPoints, polygons);
        Mesh part;
        PMP::polygon_soup_to_polygon_mesh(soupPoints, polygons, part);
        if (PMP::does_self_intersect(part)) verdict.crossing = true;
        if (!CGAL::is_closed(part)) verdict.closedAndOriented = false;
    }
    // Tetrahedra from a point of the body, so that far from the origin the
    // volume does not cancel away.
    double sum = 0;
    const Kernel::Point_3 origin = points.empty() ? CGAL::ORIGIN : points[0];
    for (const auto& t : triangles)
        sum += CGAL::determinant(points[t[0]] - origin, points[t[1]] - origin, points[t[2]] - origin);
    verdict.volume = sum / 6;
    return verdict;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: validity_probe MANIFEST\n");
        return 2;
    }
    std::ifstream manifest(argv[1]);
    std::string line;
    std::map<std::string, double> exactVolumes;
    while (std::getline(manifest, line)) {
        std::istringstream words(line);
        std::string resultPath, aPath, bPath;
        int operation = 0;
        if (!(words >> resultPath >> aPath >> bPath >> operation)) continue;
        Soup result, a, b;
        if (!readObj(resultPath, result) || !readObj(aPath, a) || !readObj(bPath, b)) {
            std::printf("{\"result\": \"%s\", \"error\": \"unreadable\"}\n", resultPath.c_str());
            continue;
        }
        const Verdict verdict = judge(result);
        const std::string key = aPath + " " + bPath + " " + std::to_string(operation);
        auto known = exactVolumes.find(key);
        if (known == exactVolumes.end())
            known = exactVolumes
                        .emplace(key, kvbench::ExactVolume(kvbench::DirectOperation(operation),
                                                           polyhedronOf(a), polyhedronOf(b)))
                        .first;
        std::printf(
            "{\"result\": \"%s\", \"closed\": %s, \"zero_area\": %s, \"crossing\": %s, \"volume\": %.17g, "
            "\"exact\": %.17g}\n",
            resultPath.c_str(), verdict.closedAndOriented ? "true" : "false",
            verdict.zeroArea ? "true" : "false", verdict.crossing ? "true" : "false", verdict.volume,
            known->second);
        std::fflush(stdout);
    }
    return 0;
}
