// The clean-up after a body was read from faceted data: neighbouring faces
// that lie in one plane become one face, as a mesh's triangles and quads
// describe the faces of a solid. Coplanarity is decided with exact
// predicates, so a merge never moves a vertex; groups whose outline is
// ambiguous (faces meeting at a vertex only) are left as they are.
#include "mesh_cgal.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kvm {
namespace {

using detail::Kernel;
using Point = Kernel::Point_3;

struct HalfEdge {
    uint32_t key0, key1; // the edge's vertices, smaller first
    uint32_t from, to;
    uint32_t face;
};

uint32_t findRoot(std::vector<uint32_t>& parent, uint32_t f) {
    while (parent[f] != f)
        f = parent[f] = parent[parent[f]];
    return f;
}

} // namespace

bool mergeCoplanarFaces(kvf::Polyhedron& body) {
    const size_t faces = body.faceCount();
    if (faces < 2) return false;
    auto point = [&body](uint32_t v) {
        return Point(body.points[3 * v], body.points[3 * v + 1], body.points[3 * v + 2]);
    };
    // Every loop edge, sorted so that the two sides of an edge are neighbours.
    std::vector<HalfEdge> edges;
    edges.reserve(body.loopVertices.size());
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = body.faceLoopStart[f]; l < body.faceLoopStart[f + 1]; ++l) {
            const uint32_t begin = body.loopStart[l], end = body.loopStart[l + 1];
            for (uint32_t i = begin; i < end; ++i) {
                const uint32_t v = body.loopVertices[i], w = body.loopVertices[i + 1 < end ? i + 1 : begin];
                edges.push_back({std::min(v, w), std::max(v, w), v, w, f});
            }
        }
    // Sorted by edge, so that the two sides of an edge are neighbours: by the
    // smaller vertex (counting), then by the larger within each vertex's few.
    const size_t vertices = body.vertexCount();
    std::vector<uint32_t> bucket(vertices + 1, 0);
    for (const HalfEdge& e : edges)
        ++bucket[e.key0 + 1];
    for (size_t v = 0; v < vertices; ++v)
        bucket[v + 1] += bucket[v];
    std::vector<uint32_t> byEdge(edges.size());
    {
        std::vector<uint32_t> fill(bucket.begin(), bucket.end() - 1);
        for (uint32_t e = 0; e < edges.size(); ++e)
            byEdge[fill[edges[e].key0]++] = e;
    }
    for (size_t v = 0; v < vertices; ++v)
        std::sort(byEdge.begin() + bucket[v], byEdge.begin() + bucket[v + 1],
                  [&edges](uint32_t a, uint32_t b) {
                      return edges[a].key1 < edges[b].key1 || (edges[a].key1 == edges[b].key1 && a < b);
                  });
    auto sameEdge = [&edges](uint32_t a, uint32_t b) {
        return edges[a].key0 == edges[b].key0 && edges[a].key1 == edges[b].key1;
    };
    // Unit normals by Newell's rule: faces whose normals clearly differ are
    // not tested exactly.
    std::vector<double> normals(3 * faces, 0.0);
    tbb::parallel_for(tbb::blocked_range<uint32_t>(0, uint32_t(faces), 1 << 14), [&](const auto& range) {
        for (uint32_t f = range.begin(); f != range.end(); ++f) {
            double* n = &normals[3 * f];
            body.loopNormal(body.faceLoopStart[f], n);
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k)
                n[k] = length > 0 ? n[k] / length : 0.0;
        }
    });
    auto nearlyParallel = [&normals](uint32_t f, uint32_t g) {
        const double* n = &normals[3 * f];
        const double* m = &normals[3 * g];
        return n[0] * m[0] + n[1] * m[1] + n[2] * m[2] > 1.0 - 1e-6;
    };
    // A vertex of the face off the line vw, or UINT32_MAX.
    auto offLine = [&](uint32_t face, const Point& v, const Point& w) {
        const uint32_t l = body.faceLoopStart[face];
        for (uint32_t i = body.loopStart[l]; i < body.loopStart[l + 1]; ++i)
            if (!CGAL::collinear(v, w, point(body.loopVertices[i]))) return body.loopVertices[i];
        return UINT32_MAX;
    };
    auto onPlane = [&](uint32_t face, const Point& a, const Point& b, const Point& c) {
        for (uint32_t l = body.faceLoopStart[face]; l < body.faceLoopStart[face + 1]; ++l)
            for (uint32_t i = body.loopStart[l]; i < body.loopStart[l + 1]; ++i)
                if (CGAL::orientation(a, b, c, point(body.loopVertices[i])) != CGAL::COPLANAR) return false;
        return true;
    };
    // Whether the two sides of the edge starting at byEdge[k] lie in one
    // plane: the exact tests are the dear part, so they run on all cores and
    // only mark the edges; the faces are joined afterwards in order.
    std::vector<char> flat(byEdge.size(), 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, byEdge.size(), 1 << 14), [&](const auto& range) {
        size_t k = range.begin();
        const size_t stop = range.end();
        // A part begins at the first edge that starts there.
        while (k > 0 && k < byEdge.size() && sameEdge(byEdge[k - 1], byEdge[k]))
            ++k;
        while (k < stop) {
            size_t end = k + 1;
            while (end < byEdge.size() && sameEdge(byEdge[end], byEdge[k]))
                ++end;
            // Only an edge with exactly two opposite sides joins two faces.
            if (end - k == 2) {
                const HalfEdge& a = edges[byEdge[k]];
                const HalfEdge& b = edges[byEdge[k + 1]];
                if (a.from == b.to && a.face != b.face && nearlyParallel(a.face, b.face)) {
                    const Point v = point(a.from), w = point(a.to);
                    const uint32_t ra = offLine(a.face, v, w), rb = offLine(b.face, v, w);
                    if (ra != UINT32_MAX && rb != UINT32_MAX) {
                        const Point pa = point(ra), pb = point(rb);
                        // In one plane and on opposite sides of the edge: one flat face.
                        flat[k] = onPlane(b.face, v, w, pa) && onPlane(a.face, v, w, pa) &&
                                  CGAL::coplanar_orientation(v, w, pa, pb) == CGAL::NEGATIVE;
                    }
                }
            }
            k = end;
        }
    });
    std::vector<uint32_t> parent(faces);
    std::iota(parent.begin(), parent.end(), 0u);
    std::vector<bool> interior(edges.size(), false);
    bool merged = false;
    for (size_t k = 0; k < byEdge.size(); ++k) {
        if (!flat[k]) continue;
        const uint32_t x = findRoot(parent, edges[byEdge[k]].face),
                       y = findRoot(parent, edges[byEdge[k + 1]].face);
        if (x != y) parent[std::max(x, y)] = std::min(x, y);
        interior[byEdge[k]] = interior[byEdge[k + 1]] = true;
        merged = true;
    }
    if (!merged) return false;

    // Faces of each group, groups in the order of their first face.
    std::vector<uint32_t> group(faces), groupSize(faces, 0);
    for (uint32_t f = 0; f < faces; ++f)
        ++groupSize[group[f] = findRoot(parent, f)];
    // The faces of each group in order, for groups left as they are.
    std::vector<uint32_t> memberStart(faces + 1, 0), members(faces);
    for (uint32_t f = 0; f < faces; ++f)
        memberStart[f + 1] = memberStart[f] + groupSize[f];
    {
        std::vector<uint32_t> fill(memberStart.begin(), memberStart.end() - 1);
        for (uint32_t f = 0; f < faces; ++f)
            members[fill[group[f]]++] = f;
    }
    // Boundary half-edges of each group, chained through their start vertex.
    // Only the half-edges of merged groups take part.
    std::vector<uint32_t> edgeOrder;
    for (uint32_t e = 0; e < edges.size(); ++e)
        if (groupSize[group[edges[e].face]] > 1) edgeOrder.push_back(e);
    std::sort(edgeOrder.begin(), edgeOrder.end(), [&](uint32_t a, uint32_t b) {
        return std::tie(group[edges[a].face], edges[a].from) < std::tie(group[edges[b].face], edges[b].from);
    });
    std::vector<uint32_t> groupFirst(faces + 1, UINT32_MAX);
    for (size_t i = edgeOrder.size(); i-- > 0;)
        groupFirst[group[edges[edgeOrder[i]].face]] = uint32_t(i);

    kvf::Polyhedron out;
    out.closed = body.closed;
    out.points = body.points;
    out.loopVertices.reserve(body.loopVertices.size());
    out.loopStart.reserve(body.loopStart.size());
    out.faceLoopStart.reserve(body.faceLoopStart.size());
    std::vector<bool> used(edges.size(), false);
    std::vector<uint32_t> loop;
    std::vector<std::vector<uint32_t>> loops;
    auto copyFace = [&](uint32_t f) {
        for (uint32_t l = body.faceLoopStart[f]; l < body.faceLoopStart[f + 1]; ++l) {
            const uint32_t* first = body.loopVertices.data() + body.loopStart[l];
            const size_t count = body.loopStart[l + 1] - body.loopStart[l];
            if (l == body.faceLoopStart[f])
                out.addFace(first, count);
            else
                out.addHole(first, count);
        }
    };
    auto copyGroup = [&](uint32_t root) {
        for (uint32_t i = memberStart[root]; i < memberStart[root + 1]; ++i)
            copyFace(members[i]);
    };
    for (uint32_t f = 0; f < faces; ++f) {
        if (groupSize[group[f]] == 1) {
            copyFace(f);
            continue;
        }
        if (group[f] != f) continue; // the group is written at its first face
        // The group's boundary half-edges lie in edgeOrder[first .. last).
        const uint32_t first = groupFirst[f];
        if (first == UINT32_MAX) {
            copyGroup(f);
            continue;
        }
        uint32_t last = first;
        while (last < edgeOrder.size() && group[edges[edgeOrder[last]].face] == f)
            ++last;
        auto outgoing = [&](uint32_t vertex, uint32_t& found) {
            // Binary search for the vertex among the group's sorted half-edges.
            auto it = std::lower_bound(edgeOrder.begin() + first, edgeOrder.begin() + last, vertex,
                                       [&](uint32_t e, uint32_t v) { return edges[e].from < v; });
            int count = 0;
            for (; it != edgeOrder.begin() + last && edges[*it].from == vertex; ++it)
                if (!interior[*it]) found = *it, ++count;
            return count;
        };
        loops.clear();
        bool ambiguous = false;
        for (uint32_t i = first; i < last && !ambiguous; ++i) {
            const uint32_t start = edgeOrder[i];
            if (interior[start] || used[start]) continue;
            loop.clear();
            for (uint32_t e = start; !used[e];) {
                used[e] = true;
                loop.push_back(edges[e].from);
                uint32_t next = UINT32_MAX;
                if (outgoing(edges[e].to, next) != 1) {
                    ambiguous = true;
                    break;
                }
                e = next;
            }
            if (!ambiguous) loops.push_back(loop);
        }
        // Exactly one loop runs round the outside; the others are holes.
        Kernel::Vector_3 normal(0, 0, 0);
        std::vector<double> area(loops.size(), 0.0);
        if (!ambiguous) {
            const uint32_t l = body.faceLoopStart[f];
            const uint32_t begin = body.loopStart[l], end = body.loopStart[l + 1];
            for (uint32_t i = begin + 1; i + 1 < end; ++i)
                normal = normal + CGAL::cross_product(
                                      point(body.loopVertices[i]) - point(body.loopVertices[begin]),
                                      point(body.loopVertices[i + 1]) - point(body.loopVertices[begin]));
            for (size_t k = 0; k < loops.size(); ++k)
                for (size_t i = 1; i + 1 < loops[k].size(); ++i)
                    area[k] += CGAL::cross_product(point(loops[k][i]) - point(loops[k][0]),
                                                   point(loops[k][i + 1]) - point(loops[k][0])) *
                               normal;
        }
        const size_t outers = size_t(std::count_if(area.begin(), area.end(), [](double a) { return a > 0; }));
        if (ambiguous || outers != 1) {
            copyGroup(f);
            continue;
        }
        const size_t outer = size_t(std::max_element(area.begin(), area.end()) - area.begin());
        out.addFace(loops[outer].data(), loops[outer].size());
        for (size_t k = 0; k < loops.size(); ++k)
            if (k != outer) out.addHole(loops[k].data(), loops[k].size());
    }
    // Vertices inside merged faces are no longer used.
    std::vector<uint32_t> remap(out.vertexCount(), UINT32_MAX);
    kvf::Polyhedron compact;
    compact.closed = out.closed;
    for (uint32_t& v : out.loopVertices) {
        if (remap[v] == UINT32_MAX)
            remap[v] = compact.addPoint(out.points[3 * v], out.points[3 * v + 1], out.points[3 * v + 2]);
        v = remap[v];
    }
    compact.loopVertices = std::move(out.loopVertices);
    compact.loopStart = std::move(out.loopStart);
    compact.faceLoopStart = std::move(out.faceLoopStart);
    body = std::move(compact);
    return true;
}

} // namespace kvm
