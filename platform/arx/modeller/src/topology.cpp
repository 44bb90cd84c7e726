// Edge topology of triangle sets and the conversions between bodies and
// CGAL meshes. All passes are linear: vertex-to-corner lists in one flat
// array (counting sort), twins found by binary search in the short sorted
// list of the edge's end vertex.
#include "mesh_internal.h"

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

Status computeTwins(const std::vector<uint32_t>& tri, size_t vertexCount, std::vector<uint32_t>& twin) {
    const size_t corners = tri.size();
    for (size_t c = 0; c < corners; ++c)
        if (tri[c] == tri[nextCorner(uint32_t(c))]) return Status::DegenerateFace;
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
    // Number of directed edges from -> to, and the corner of the first one.
    auto find = [&](uint32_t from, uint32_t to, uint32_t& corner) {
        auto first = byVertex.begin() + start[from], last = byVertex.begin() + start[from + 1];
        auto lower =
            std::lower_bound(first, last, to, [&target](uint32_t c, uint32_t t) { return target(c) < t; });
        size_t count = 0;
        if (lower != last) corner = *lower;
        while (lower != last && target(*lower) == to) {
            ++count;
            ++lower;
        }
        return count;
    };
    twin.assign(corners, kNone);
    Status status = Status::Ok;
    for (size_t c = 0; c < corners; ++c) {
        const uint32_t from = tri[c], to = tri[nextCorner(uint32_t(c))];
        uint32_t self = 0, reverse = 0;
        const size_t forwardCount = find(from, to, self);
        const size_t backwardCount = find(to, from, reverse);
        if (forwardCount == 1 && backwardCount == 1) {
            twin[c] = reverse;
            continue;
        }
        // Report the most telling fault, a gap before a fold before an orientation flip.
        const size_t uses = forwardCount + backwardCount;
        const Status found = uses == 1  ? Status::NotClosed
                             : uses > 2 ? Status::NonManifoldEdge
                                        : Status::InconsistentOrientation;
        if (status == Status::Ok || found == Status::NotClosed ||
            (found == Status::NonManifoldEdge && status == Status::InconsistentOrientation))
            status = found;
    }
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

Status bodyToMesh(const kvf::Polyhedron& body, Mesh& mesh, bool& pinched) {
    std::vector<uint32_t> tri;
    Status status = triangulate(body, tri);
    if (status != Status::Ok) return status;
    std::vector<uint32_t> twin;
    status = computeTwins(tri, body.vertexCount(), twin);
    if (status != Status::Ok) return status;
    std::vector<uint32_t> extraSource;
    splitPinchedVertices(tri, body.vertexCount(), twin, extraSource);
    pinched = !extraSource.empty();
    buildMesh(body.points.data(), body.vertexCount(), extraSource, tri, twin, mesh);
    return Status::Ok;
}

void mergeCoincidentVertices(kvf::Polyhedron& body) {
    const size_t n = body.vertexCount();
    size_t capacity = 16;
    while (capacity < 2 * n)
        capacity *= 2;
    // Open addressing on the coordinates' bit patterns, -0.0 counted as 0.0.
    std::vector<uint32_t> slot(capacity, kNone);
    std::vector<uint32_t> remap(n);
    auto key = [&body](size_t v, int k) {
        const double value = body.points[3 * v + size_t(k)] + 0.0;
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
                slot[i] = uint32_t(v);
                remap[v] = uint32_t(kept);
                if (kept != v) std::memcpy(&body.points[3 * kept], &body.points[3 * v], 3 * sizeof(double));
                ++kept;
                break;
            }
            if (key(other, 0) == key(v, 0) && key(other, 1) == key(v, 1) && key(other, 2) == key(v, 2)) {
                remap[v] = remap[other];
                break;
            }
        }
    }
    if (kept == n) return;
    body.points.resize(3 * kept);
    for (uint32_t& v : body.loopVertices)
        v = remap[v];
}

void meshToBody(const Mesh& mesh, kvf::Polyhedron& body) {
    body.clear();
    body.closed = true;
    std::vector<uint32_t> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), kNone);
    body.reserve(mesh.number_of_vertices(), mesh.number_of_faces(), 3 * mesh.number_of_faces());
    uint32_t loop[64];
    std::vector<uint32_t> longLoop;
    for (const Mesh::Face_index f : mesh.faces()) {
        longLoop.clear();
        size_t n = 0;
        for (const Mesh::Halfedge_index h : CGAL::halfedges_around_face(mesh.halfedge(f), mesh)) {
            const Mesh::Vertex_index v = mesh.target(h);
            uint32_t& id = index[v.idx()];
            if (id == kNone) {
                const Kernel::Point_3& p = mesh.point(v);
                id = body.addPoint(p.x(), p.y(), p.z());
            }
            if (n < 64)
                loop[n] = id;
            else if (n == 64)
                longLoop.assign(loop, loop + 64);
            if (n >= 64) longLoop.push_back(id);
            ++n;
        }
        if (n <= 64)
            body.addFace(loop, n);
        else
            body.addFace(longLoop.data(), n);
    }
    // The corefinement gives each fan of a pinched vertex its own vertex; the
    // body shares one vertex between faces that touch at a point.
    mergeCoincidentVertices(body);
}

} // namespace kvm::detail
