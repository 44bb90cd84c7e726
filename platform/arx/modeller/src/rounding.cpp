// Rounding an exact result to doubles. The corefinement and the Nef
// polyhedra compute new vertices exactly; a double holds them only to half a
// unit in the last place. Where the exact result has vertices closer than
// that to each other or to a face (a sphere's equator 6e-17 above a box's
// face), the rounded triangles fold over, flatten or cross. The repair makes
// one vertex of what rounding put on one point or within a few units of it,
// drops the triangles that leaves degenerate, splits triangles that rounding
// flattened into their neighbour, and then checks the outcome like an
// operand. Vertices of the operands never move: only new vertices are
// snapped, onto an operand's vertex where one is near.
#include "mesh_cgal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace kvm::detail {
namespace {

using Point = Kernel::Point_3;

uint32_t findRoot(std::vector<uint32_t>& parent, uint32_t v) {
    while (parent[v] != v)
        v = parent[v] = parent[parent[v]];
    return v;
}

struct CellHash {
    size_t operator()(const std::array<int64_t, 3>& c) const {
        uint64_t h = uint64_t(c[0]) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ uint64_t(c[1])) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ uint64_t(c[2])) * 0x94D049BB133111EBull;
        return size_t(h ^ (h >> 32));
    }
};

// Vertex clusters: each rounded vertex joins the vertices within `tolerance`
// of it (in every coordinate); a cluster holds at most one operand vertex,
// whose position it takes. Returns the cluster of each vertex, numbered by
// its first member, and marks the vertices that moved.
std::vector<uint32_t> snapClusters(std::vector<double>& points, const std::vector<char>& exact,
                                   double tolerance, std::vector<char>& moved) {
    const size_t n = points.size() / 3;
    std::vector<uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    std::vector<char> anchored(exact.begin(), exact.end());
    if (tolerance > 0) {
        using Cell = std::array<int64_t, 3>;
        auto cellOf = [&](uint32_t v) {
            Cell c;
            for (int k = 0; k < 3; ++k)
                c[size_t(k)] = int64_t(std::floor(points[3 * size_t(v) + size_t(k)] / tolerance));
            return c;
        };
        // Only the cells around rounded vertices are of interest.
        std::unordered_map<Cell, std::vector<uint32_t>, CellHash> cells;
        for (uint32_t v = 0; v < n; ++v) {
            if (exact[v]) continue;
            const Cell c = cellOf(v);
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz)
                        cells[Cell{c[0] + dx, c[1] + dy, c[2] + dz}];
        }
        for (uint32_t v = 0; v < n; ++v) {
            auto it = cells.find(cellOf(v));
            if (it != cells.end()) it->second.push_back(v);
        }
        std::vector<uint32_t> near;
        for (uint32_t v = 0; v < n; ++v) {
            if (exact[v]) continue;
            const double* p = &points[3 * size_t(v)];
            const Cell c = cellOf(v);
            near.clear();
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        const std::vector<uint32_t>& bucket = cells[Cell{c[0] + dx, c[1] + dy, c[2] + dz}];
                        near.insert(near.end(), bucket.begin(), bucket.end());
                    }
            for (const uint32_t w : near) {
                if (w == v) continue;
                const double* q = &points[3 * size_t(w)];
                if (std::fabs(p[0] - q[0]) > tolerance || std::fabs(p[1] - q[1]) > tolerance ||
                    std::fabs(p[2] - q[2]) > tolerance)
                    continue;
                const uint32_t x = findRoot(parent, v), y = findRoot(parent, w);
                if (x == y || (anchored[x] && anchored[y])) continue;
                const uint32_t root = anchored[y] ? y : anchored[x] ? x : std::min(x, y);
                parent[x] = parent[y] = root;
                anchored[root] = anchored[x] || anchored[y];
            }
        }
    }
    std::vector<uint32_t> cluster(n);
    moved.assign(n, 0);
    for (uint32_t v = 0; v < n; ++v) {
        const uint32_t root = findRoot(parent, v);
        cluster[v] = root;
        if (!exact[v] || root != v) moved[root] = 1;
    }
    // A cluster sits where its operand vertex is, or else where its first member is.
    for (uint32_t v = 0; v < n; ++v)
        if (cluster[v] != v && exact[v])
            for (int k = 0; k < 3; ++k)
                points[3 * size_t(cluster[v]) + size_t(k)] = points[3 * size_t(v) + size_t(k)];
    return cluster;
}

// Drops triangles that collapsed to an edge or a point, and pairs of the same
// triangle facing both ways (a fold that collapsing closed).
void dropCollapsed(std::vector<uint32_t>& tri, std::vector<char>& suspect) {
    std::vector<std::pair<std::array<uint32_t, 3>, uint32_t>> keys;
    for (size_t t = 0; t < tri.size() / 3; ++t) {
        const uint32_t a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        if (a == b || b == c || a == c) continue;
        std::array<uint32_t, 3> key = {a, b, c};
        std::sort(key.begin(), key.end());
        keys.emplace_back(key, uint32_t(t));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<char> drop(tri.size() / 3, 0);
    // A triangle's orientation: the parity of the rotation that sorts it.
    auto even = [&tri](uint32_t t) {
        const uint32_t a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        return (a < b) + (b < c) + (c < a) == 2;
    };
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (keys[i].first == keys[i + 1].first && !drop[keys[i].second] && !drop[keys[i + 1].second] &&
            even(keys[i].second) != even(keys[i + 1].second))
            drop[keys[i].second] = drop[keys[i + 1].second] = 1;
    std::vector<uint32_t> out;
    std::vector<char> outSuspect;
    out.reserve(tri.size());
    outSuspect.reserve(tri.size() / 3);
    for (size_t t = 0; t < tri.size() / 3; ++t) {
        const uint32_t a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        if (a == b || b == c || a == c || drop[t]) continue;
        out.insert(out.end(), {a, b, c});
        outSuspect.push_back(suspect[t]);
    }
    tri.swap(out);
    suspect.swap(outSuspect);
}

// A triangle whose corners rounding put on one line covers no area; its
// middle corner lies on the opposite side, which it splits in the neighbour
// across that side: triangles a b c (c between a and b) and b a d become
// a d c and d b c. Returns false when a flat triangle cannot be split so.
bool splitFlatTriangles(const std::vector<double>& points, std::vector<uint32_t>& tri,
                        std::vector<char>& suspect, bool& split) {
    const double* p = points.data();
    for (int round = 0; round < 64; ++round) {
        std::vector<uint32_t> flat;
        for (uint32_t t = 0; t < tri.size() / 3; ++t)
            if (CGAL::collinear(pointAt(p, tri[3 * t]), pointAt(p, tri[3 * t + 1]),
                                pointAt(p, tri[3 * t + 2])))
                flat.push_back(t);
        if (flat.empty()) return true;
        // Directed edges of this round, to the triangle and corner that start them.
        std::unordered_map<uint64_t, uint32_t> edgeCorner;
        std::unordered_set<uint64_t> repeated;
        auto key = [](uint32_t from, uint32_t to) { return uint64_t(from) << 32 | to; };
        for (uint32_t c = 0; c < tri.size(); ++c) {
            const uint32_t from = tri[c], to = tri[c % 3 == 2 ? c - 2 : c + 1];
            if (!edgeCorner.emplace(key(from, to), c).second) repeated.insert(key(from, to));
        }
        std::vector<char> touched(tri.size() / 3, 0);
        bool progress = false;
        for (const uint32_t t : flat) {
            if (touched[t]) continue;
            // Rotate so that corner 2 is the middle one.
            uint32_t v[3] = {tri[3 * t], tri[3 * t + 1], tri[3 * t + 2]};
            int middle = -1;
            for (int k = 0; k < 3; ++k)
                if (CGAL::collinear_are_ordered_along_line(pointAt(p, v[(k + 1) % 3]), pointAt(p, v[k]),
                                                           pointAt(p, v[(k + 2) % 3])))
                    middle = k;
            if (middle < 0) continue;
            const uint32_t a = v[(middle + 1) % 3], b = v[(middle + 2) % 3], c = v[middle];
            if (repeated.count(key(b, a)) || repeated.count(key(a, b))) continue;
            const auto across = edgeCorner.find(key(b, a));
            if (across == edgeCorner.end()) continue;
            const uint32_t u = across->second / 3;
            if (touched[u] || u == t) continue;
            const uint32_t d = tri[3 * u + (across->second % 3 + 2) % 3];
            if (d == c) continue;
            tri[3 * t] = a;
            tri[3 * t + 1] = d;
            tri[3 * t + 2] = c;
            tri[3 * u] = d;
            tri[3 * u + 1] = b;
            tri[3 * u + 2] = c;
            touched[t] = touched[u] = 1;
            suspect[t] = suspect[u] = 1;
            progress = true;
        }
        if (!progress) return false;
    }
    return false;
}

Status attempt(const RoundedTriangles& rounded, double tolerance, kvf::Polyhedron& body) {
    std::vector<double> points = rounded.points;
    // Equal coordinates first: the same point twice is one vertex, and it is
    // an operand's vertex if either was.
    const std::vector<uint32_t> same = mergeCoincidentVertices(points);
    std::vector<char> exact(points.size() / 3, 0), rounding(points.size() / 3, 0);
    for (size_t v = 0; v < same.size(); ++v) {
        if (rounded.exact[v])
            exact[same[v]] = 1;
        else
            rounding[same[v]] = 1;
    }
    std::vector<char> moved;
    const std::vector<uint32_t> cluster = snapClusters(points, exact, tolerance, moved);
    for (size_t v = 0; v < rounding.size(); ++v)
        if (rounding[v]) moved[cluster[v]] = 1;
    std::vector<uint32_t> tri(rounded.triangles.size());
    std::vector<char> suspect(tri.size() / 3, 0);
    for (size_t c = 0; c < tri.size(); ++c) {
        tri[c] = cluster[same[rounded.triangles[c]]];
        if (moved[tri[c]]) suspect[c / 3] = 1;
    }
    // Only merged vertices can collapse a triangle or make two of one.
    bool merged = points.size() != rounded.points.size();
    for (size_t v = 0; v < cluster.size() && !merged; ++v)
        merged = cluster[v] != v;
    if (merged) dropCollapsed(tri, suspect);
    bool split = false;
    if (!splitFlatTriangles(points, tri, suspect, split)) return Status::ZeroAreaFace;
    // Only the vertices still used, in order of first use.
    std::vector<uint32_t> index(points.size() / 3, kNone);
    body.clear();
    body.closed = true;
    body.reserve(points.size() / 3, tri.size() / 3, tri.size());
    for (uint32_t& v : tri) {
        if (index[v] == kNone)
            index[v] =
                body.addPoint(points[3 * size_t(v)], points[3 * size_t(v) + 1], points[3 * size_t(v) + 2]);
        v = index[v];
    }
    for (size_t t = 0; t < tri.size(); t += 3)
        body.addFace(&tri[t], 3);
    if (body.empty()) return Status::Ok;
    // Rounding alone moves vertices but keeps the exact result's edges, so
    // the surface stays closed and oriented unless vertices merged or
    // triangles were split.
    if (const Status status = checkTriangles(body.points, tri, merged || split); status != Status::Ok)
        return status;
    return trianglesCross(body.points.data(), tri, &suspect) ? Status::SelfIntersecting : Status::Ok;
}

} // namespace

Status repairRounded(const RoundedTriangles& rounded, double unit, kvf::Polyhedron& body) {
    Status status = Status::Ok;
    // Growing snap distances: most results need none, near-degenerate
    // contacts a few units, and a result that still fails is refused.
    for (const double units : {0.0, 16.0, 256.0, 4096.0}) {
        status = attempt(rounded, units * unit, body);
        if (status == Status::Ok) return status;
    }
    body.clear();
    return status;
}

double roundingUnit(const std::vector<double>& points) {
    double largest = 0;
    for (const double c : points)
        largest = std::max(largest, std::fabs(c));
    return largest > 0 ? std::ldexp(1.0, std::ilogb(largest) - 52) : 0.0;
}

} // namespace kvm::detail
