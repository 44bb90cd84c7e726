#pragma once
// Closed test solids as polyhedral bodies, for tests and benchmarks: UV
// spheres of a chosen triangle count and boxes, plain or finely tessellated.
// Faces are counter-clockwise seen from outside.
#include <kvformats/polyhedron.h>

#include <algorithm>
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

// A UV sphere as CAD programs make it: `slices` meridians and `stacks`
// latitude bands from pole to pole, quads between the rings and triangles at
// the poles. With an even number of stacks a ring lies on the equator, and
// for slices divisible by four meridians lie on the axis planes, where
// cos(pi / 2) r is 6e-17 r and not 0: the points lie within rounding of a
// plane through the centre.
inline kvf::Polyhedron cadSphere(size_t slices, size_t stacks, double cx, double cy, double cz,
                                 double radius) {
    const double pi = 3.14159265358979323846;
    kvf::Polyhedron body;
    std::vector<uint32_t> ring((stacks + 1) * slices);
    for (size_t i = 0; i <= stacks; ++i) {
        const double theta = pi * double(i) / double(stacks);
        for (size_t j = 0; j < slices; ++j) {
            if ((i == 0 || i == stacks) && j > 0) {
                ring[i * slices + j] = ring[i * slices];
                continue;
            }
            const double phi = 2.0 * pi * double(j) / double(slices);
            ring[i * slices + j] =
                body.addPoint(cx + radius * std::sin(theta) * std::cos(phi),
                              cy + radius * std::sin(theta) * std::sin(phi), cz + radius * std::cos(theta));
        }
    }
    for (size_t i = 0; i < stacks; ++i)
        for (size_t j = 0; j < slices; ++j) {
            const size_t k = (j + 1) % slices;
            const uint32_t a = ring[i * slices + j], b = ring[(i + 1) * slices + j],
                           c = ring[(i + 1) * slices + k], d = ring[i * slices + k];
            if (i == 0) {
                const uint32_t t[3] = {a, b, c};
                body.addFace(t, 3);
            } else if (i + 1 == stacks) {
                const uint32_t t[3] = {a, b, d};
                body.addFace(t, 3);
            } else {
                const uint32_t q[4] = {a, b, c, d};
                body.addFace(q, 4);
            }
        }
    return body;
}

// A torus about the z axis through (cx, cy, cz): `segments` around the axis,
// `sides` around the tube, quads.
inline kvf::Polyhedron torus(size_t segments, size_t sides, double cx, double cy, double cz, double major,
                             double minor) {
    const double pi = 3.14159265358979323846;
    kvf::Polyhedron body;
    for (size_t i = 0; i < segments; ++i)
        for (size_t j = 0; j < sides; ++j) {
            const double u = 2 * pi * double(i) / double(segments), v = 2 * pi * double(j) / double(sides);
            const double r = major + minor * std::cos(v);
            body.addPoint(cx + r * std::cos(u), cy + r * std::sin(u), cz + minor * std::sin(v));
        }
    auto at = [&](size_t i, size_t j) { return uint32_t((i % segments) * sides + j % sides); };
    for (size_t i = 0; i < segments; ++i)
        for (size_t j = 0; j < sides; ++j) {
            const uint32_t q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            body.addFace(q, 4);
        }
    return body;
}

// A triangular prism along x from x0 to x1: its base from (y0, zBase) to
// (y1, zBase), its ridge at (ym, zRidge), below the base when zRidge < zBase.
inline kvf::Polyhedron prism(double x0, double x1, double y0, double y1, double zBase, double ym,
                             double zRidge) {
    kvf::Polyhedron body;
    const double xs[2] = {x0, x1};
    uint32_t v[2][3];
    for (int e = 0; e < 2; ++e) {
        v[e][0] = body.addPoint(xs[e], y0, zBase);
        v[e][1] = body.addPoint(xs[e], y1, zBase);
        v[e][2] = body.addPoint(xs[e], ym, zRidge);
    }
    const bool up = zRidge > zBase;
    auto face = [&](std::vector<uint32_t> loop) {
        if (!up) std::reverse(loop.begin(), loop.end());
        body.addFace(loop.data(), loop.size());
    };
    face({v[0][0], v[0][2], v[0][1]});
    face({v[1][0], v[1][1], v[1][2]});
    face({v[0][0], v[0][1], v[1][1], v[1][0]});
    face({v[0][1], v[0][2], v[1][2], v[1][1]});
    face({v[0][2], v[0][0], v[1][0], v[1][2]});
    return body;
}

// The body moved by a 4x4 row-major affine matrix (its last row 0 0 0 1,
// determinant positive).
inline kvf::Polyhedron transformed(const kvf::Polyhedron& body, const double m[16]) {
    kvf::Polyhedron out = body;
    for (size_t i = 0; i < out.points.size(); i += 3) {
        const double x = body.points[i], y = body.points[i + 1], z = body.points[i + 2];
        for (int r = 0; r < 3; ++r)
            out.points[i + size_t(r)] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3];
    }
    return out;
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
