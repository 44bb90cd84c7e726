// Edge topology of triangle sets and the conversions between bodies and
// CGAL meshes. All passes are linear: vertex-to-corner lists in one flat
// array (counting sort), twins found by binary search in the short sorted
// list of the edge's end vertex.
#include "mesh_cgal.h"

#include <algorithm>
#include <cstring>

namespace kvm::detail {
namespace {

inline uint32_t nextCorner(uint32_t c) {
    return c % 3 == 2 ? c - 2 : c + 1;
}
inline uint32_t previousCorner(uint32_t c) {
    return c % 3 == 0 ? c + 2 : c - 1;
}

} // namespace

namespace {

// The faces around an edge where solids touch, sorted by angle about the
// edge's axis p -> q (p the lower vertex number), must alternately enter and
// leave a solid: a face running q -> p has its solid after it in the turning
// sense, one running p -> q before it. Each entering face is paired with the
// leaving face after it. False when the faces do not alternate.
bool pairAroundEdge(const std::vector<uint32_t>& tri, const double* points, uint32_t p, uint32_t q,
                    std::vector<uint32_t>& corners, std::vector<uint32_t>& twin) {
    const Kernel::Point_3 a = pointAt(points, p), b = pointAt(points, q);
    auto third = [&](uint32_t c) { return pointAt(points, tri[previousCorner(c)]); };
    const Kernel::Point_3 reference = third(corners[0]);
    // 0: along the reference, 1: up to half a turn, 2: half a turn, 3: the rest.
    auto half = [&](const Kernel::Point_3& r) {
        const CGAL::Orientation side = CGAL::orientation(a, b, reference, r);
        if (side == CGAL::POSITIVE) return 1;
        if (side == CGAL::NEGATIVE) return 3;
        return CGAL::coplanar_orientation(a, b, reference, r) == CGAL::POSITIVE ? 0 : 2;
    };
    std::vector<std::pair<int, uint32_t>> keyed;
    keyed.reserve(corners.size());
    for (const uint32_t c : corners)
        keyed.emplace_back(half(third(c)), c);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return CGAL::orientation(a, b, third(x.second), third(y.second)) == CGAL::POSITIVE;
    });
    const size_t n = keyed.size();
    auto enters = [&](size_t i) { return tri[keyed[i].second] == q; };
    for (size_t i = 0; i < n; ++i)
        if (enters(i) == enters((i + 1) % n)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!enters(i)) continue;
        const uint32_t c = keyed[i].second, d = keyed[(i + 1) % n].second;
        twin[c] = d;
        twin[d] = c;
    }
    return true;
}

} // namespace

Status computeTwins(const std::vector<uint32_t>& tri, const double* points, size_t vertexCount,
                    std::vector<uint32_t>& twin, bool& nonManifold) {
    nonManifold = false;
    const size_t corners = tri.size();
    for (size_t c = 0; c < corners; ++c)
        if (tri[c] == tri[nextCorner(uint32_t(c))]) return Status::ZeroLengthEdge;
    // Corners of each vertex, sorted by the vertex their edge leads to.
    std::vector<uint32_t> start(vertexCount + 1, 0);
    for (uint32_t v : tri)
        ++start[v + 1];
    for (size_t v = 0; v < vertexCount; ++v)
        start[v + 1] += start[v];
    std::vector<uint32_t> byVertex(corners);
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t c = 0; c < corners; ++c)
            byVertex[fill[tri[c]]++] = uint32_t(c);
    }
    auto target = [&tri](uint32_t c) { return tri[nextCorner(c)]; };
    for (size_t v = 0; v < vertexCount; ++v)
        std::sort(byVertex.begin() + start[v], byVertex.begin() + start[v + 1],
                  [&target](uint32_t a, uint32_t b) { return target(a) < target(b); });
    // The corners of the directed edges from -> to, as a range of byVertex.
    auto find = [&](uint32_t from, uint32_t to) {
        auto first = byVertex.begin() + start[from], last = byVertex.begin() + start[from + 1];
        auto lower =
            std::lower_bound(first, last, to, [&target](uint32_t c, uint32_t t) { return target(c) < t; });
        auto upper = lower;
        while (upper != last && target(*upper) == to)
            ++upper;
        return std::make_pair(lower, upper);
    };
    twin.assign(corners, kNone);
    Status status = Status::Ok;
    // Report the most telling fault, a gap before a fold before an orientation flip.
    auto report = [&status](Status found) {
        if (status == Status::Ok || found == Status::NotClosed ||
            (found == Status::NonManifoldEdge && status == Status::InconsistentOrientation))
            status = found;
    };
    std::vector<uint32_t> around;
    for (size_t c = 0; c < corners; ++c) {
        if (twin[c] != kNone) continue;
        const uint32_t from = tri[c], to = target(uint32_t(c));
        const auto forward = find(from, to), backward = find(to, from);
        const size_t forwardCount = size_t(forward.second - forward.first),
                     backwardCount = size_t(backward.second - backward.first);
        if (forwardCount == 1 && backwardCount == 1) {
            twin[c] = *backward.first;
            twin[*backward.first] = uint32_t(c);
            continue;
        }
        const size_t uses = forwardCount + backwardCount;
        if (uses == 1 || forwardCount != backwardCount) {
            report(uses == 1   ? Status::NotClosed
                   : uses == 2 ? Status::InconsistentOrientation
                               : Status::NonManifoldEdge);
            continue;
        }
        // Solids touching along the edge: handled once, from its first corner.
        if (*forward.first != c) continue;
        around.assign(forward.first, forward.second);
        around.insert(around.end(), backward.first, backward.second);
        if (!pairAroundEdge(tri, points, std::min(from, to), std::max(from, to), around, twin)) {
            report(Status::NonManifoldEdge);
            for (const uint32_t k : around)
                twin[k] = kNone;
            continue;
        }
        nonManifold = true;
    }
    if (status != Status::Ok) twin.assign(corners, kNone);
    return status;
}

size_t splitPinchedVertices(std::vector<uint32_t>& tri, size_t vertexCount, const std::vector<uint32_t>& twin,
                            std::vector<uint32_t>& extraSource) {
    extraSource.clear();
    const size_t corners = tri.size();
    std::vector<char> visited(corners, 0);
    std::vector<char> vertexSeen(vertexCount, 0);
    for (size_t c0 = 0; c0 < corners; ++c0) {
        if (visited[c0]) continue;
        const uint32_t v = tri[c0];
        uint32_t id = v;
        if (vertexSeen[v]) {
            id = uint32_t(vertexCount + extraSource.size());
            extraSource.push_back(v);
        }
        vertexSeen[v] = 1;
        // Around v: the edge entering v at c is the previous corner's; its twin leaves v.
        uint32_t c = uint32_t(c0);
        do {
            visited[c] = 1;
            tri[c] = id;
            c = twin[previousCorner(c)];
        } while (c != c0 && !visited[c]);
    }
    return vertexCount + extraSource.size();
}

void buildMesh(const double* points, size_t vertexCount, const std::vector<uint32_t>& extraSource,
               const std::vector<uint32_t>& tri, const std::vector<uint32_t>& twin, Mesh& mesh) {
    mesh.clear();
    const size_t corners = tri.size();
    const size_t total = vertexCount + extraSource.size();
    mesh.reserve(Mesh::size_type(total), Mesh::size_type(corners / 2), Mesh::size_type(corners / 3));
    for (size_t v = 0; v < total; ++v) {
        const double* p = points + 3 * size_t(v < vertexCount ? v : extraSource[v - vertexCount]);
        mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    }
    std::vector<Mesh::Halfedge_index> halfedge(corners);
    for (size_t c = 0; c < corners; ++c) {
        if (twin[c] > c) {
            const Mesh::Halfedge_index h = mesh.add_edge();
            halfedge[c] = h;
            halfedge[twin[c]] = mesh.opposite(h);
        }
    }
    for (size_t t = 0; t < corners / 3; ++t) {
        const Mesh::Face_index f = mesh.add_face();
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t c = uint32_t(3 * t + k);
            const Mesh::Halfedge_index h = halfedge[c];
            const Mesh::Vertex_index to(tri[nextCorner(c)]);
            mesh.set_target(h, to);
            mesh.set_face(h, f);
            mesh.set_next(h, halfedge[nextCorner(c)]);
            mesh.set_halfedge(to, h);
        }
        mesh.set_halfedge(f, halfedge[3 * t]);
    }
}

Status bodyToMesh(const kvf::Polyhedron& body, Mesh& mesh, bool& pinched, bool& nonManifold) {
    std::vector<uint32_t> tri;
    Status status = triangulate(body, tri);
    if (status != Status::Ok) return status;
    std::vector<uint32_t> twin;
    status = computeTwins(tri, body.points.data(), body.vertexCount(), twin, nonManifold);
    if (status != Status::Ok) return status;
    std::vector<uint32_t> extraSource;
    splitPinchedVertices(tri, body.vertexCount(), twin, extraSource);
    pinched = !extraSource.empty();
    buildMesh(body.points.data(), body.vertexCount(), extraSource, tri, twin, mesh);
    return Status::Ok;
}

std::vector<uint32_t> mergeCoincidentVertices(std::vector<double>& points) {
    const size_t n = points.size() / 3;
    size_t capacity = 16;
    while (capacity < 2 * n)
        capacity *= 2;
    // Open addressing on the coordinates' bit patterns, -0.0 counted as 0.0.
    // Slots hold new numbers: a kept vertex's coordinates are moved down to
    // its new number once and never overwritten, while its old place may be.
    std::vector<uint32_t> slot(capacity, kNone);
    std::vector<uint32_t> remap(n);
    auto key = [&points](size_t v, int k) {
        const double value = points[3 * v + size_t(k)] + 0.0;
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return bits;
    };
    size_t kept = 0;
    for (size_t v = 0; v < n; ++v) {
        uint64_t h = key(v, 0) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ key(v, 1)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ key(v, 2)) * 0x94D049BB133111EBull;
        size_t i = size_t(h ^ (h >> 32)) & (capacity - 1);
        for (;; i = (i + 1) & (capacity - 1)) {
            const uint32_t other = slot[i];
            if (other == kNone) {
                slot[i] = uint32_t(kept);
                remap[v] = uint32_t(kept);
                if (kept != v) std::memcpy(&points[3 * kept], &points[3 * v], 3 * sizeof(double));
                ++kept;
                break;
            }
            if (key(other, 0) == key(v, 0) && key(other, 1) == key(v, 1) && key(other, 2) == key(v, 2)) {
                remap[v] = other;
                break;
            }
        }
    }
    points.resize(3 * kept);
    return remap;
}

} // namespace kvm::detail
