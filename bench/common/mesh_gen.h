#pragma once
// Closed test solids as polyhedral bodies, for tests and benchmarks: UV
// spheres of a chosen triangle count and boxes, plain or finely tessellated.
// Faces are counter-clockwise seen from outside.
#include <kvformats/polyhedron.h>

#include <cmath>
#include <vector>

namespace kvbench {

// A UV sphere with `rings` latitude rings and 2 * rings meridians: 4 * rings^2
// triangles. uvSphereRings(t) gives the ring count for about t triangles.
inline size_t uvSphereRings(size_t triangles) {
    const size_t rings = size_t(std::lround(std::sqrt(double(triangles) / 4.0)));
    return rings < 2 ? 2 : rings;
}

inline kvf::Polyhedron uvSphere(size_t rings, double cx, double cy, double cz, double radius) {
    const size_t slices = 2 * rings;
    const double pi = 3.14159265358979323846;
    kvf::Polyhedron body;
    body.reserve(rings * slices + 2, 2 * rings * slices, 6 * rings * slices);
    const uint32_t north = body.addPoint(cx, cy, cz + radius);
    for (size_t i = 1; i <= rings; ++i) {
        const double theta = pi * double(i) / double(rings + 1);
        for (size_t j = 0; j < slices; ++j) {
            const double phi = 2.0 * pi * double(j) / double(slices);
            body.addPoint(cx + radius * std::sin(theta) * std::cos(phi),
                          cy + radius * std::sin(theta) * std::sin(phi), cz + radius * std::cos(theta));
        }
    }
    const uint32_t south = body.addPoint(cx, cy, cz - radius);
    auto ring = [slices](size_t i, size_t j) { return uint32_t(1 + (i - 1) * slices + j % slices); };
    for (size_t j = 0; j < slices; ++j) {
        const uint32_t cap[3] = {north, ring(1, j), ring(1, j + 1)};
        body.addFace(cap, 3);
    }
    for (size_t i = 1; i < rings; ++i) {
        for (size_t j = 0; j < slices; ++j) {
            const uint32_t first[3] = {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)};
            const uint32_t second[3] = {ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)};
            body.addFace(first, 3);
            body.addFace(second, 3);
        }
    }
    for (size_t j = 0; j < slices; ++j) {
        const uint32_t cap[3] = {south, ring(rings, j + 1), ring(rings, j)};
        body.addFace(cap, 3);
    }
    return body;
}

// An axis-aligned box whose faces are each divided into n x n cells, given as
// quads (triangles = false) or as two triangles per cell: 12 * n^2 triangles.
inline kvf::Polyhedron box(const double lo[3], const double hi[3], size_t n = 1, bool triangles = false) {
    kvf::Polyhedron body;
    const size_t side = n + 1;
    std::vector<uint32_t> index(side * side * side, UINT32_MAX);
    auto vertex = [&](size_t i, size_t j, size_t k) {
        uint32_t& id = index[(i * side + j) * side + k];
        if (id == UINT32_MAX) {
            const size_t g[3] = {i, j, k};
            double p[3];
            for (int a = 0; a < 3; ++a)
                p[a] = g[a] == n ? hi[a] : lo[a] + (hi[a] - lo[a]) * double(g[a]) / double(n);
            id = body.addPoint(p[0], p[1], p[2]);
        }
        return id;
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (int maxSide = 0; maxSide < 2; ++maxSide) {
            for (size_t a = 0; a < n; ++a) {
                for (size_t b = 0; b < n; ++b) {
                    uint32_t q[4];
                    const size_t cells[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
                    for (int c = 0; c < 4; ++c) {
                        size_t g[3];
                        g[axis] = maxSide ? n : 0;
                        g[u] = cells[c][0];
                        g[w] = cells[c][1];
                        q[c] = vertex(g[0], g[1], g[2]);
                    }
                    if (!maxSide) std::swap(q[1], q[3]);
                    if (triangles) {
                        const uint32_t t0[3] = {q[0], q[1], q[2]}, t1[3] = {q[0], q[2], q[3]};
                        body.addFace(t0, 3);
                        body.addFace(t1, 3);
                    } else {
                        body.addFace(q, 4);
                    }
                }
            }
        }
    }
    return body;
}

inline kvf::Polyhedron box(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    return box(lo, hi);
}

// Both bodies in one, b's faces (outer loops) after a's: two shells, which
// may cross or share vertices as the caller placed them.
inline kvf::Polyhedron join(const kvf::Polyhedron& a, const kvf::Polyhedron& b) {
    kvf::Polyhedron out = a;
    const uint32_t offset = uint32_t(a.vertexCount());
    out.points.insert(out.points.end(), b.points.begin(), b.points.end());
    for (size_t f = 0; f < b.faceCount(); ++f) {
        std::vector<uint32_t> loop;
        for (uint32_t i = b.loopStart[b.faceLoopStart[f]]; i < b.loopStart[b.faceLoopStart[f] + 1]; ++i)
            loop.push_back(b.loopVertices[i] + offset);
        out.addFace(loop.data(), loop.size());
    }
    return out;
}

} // namespace kvbench
