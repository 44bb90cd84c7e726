#pragma once
// Closed test solids as polyhedral bodies, the one set that tests and
// benchmarks share: UV, CAD-style and geodesic spheres, boxes (plain or
// finely tessellated), tori, prisms, a frame with a hole, and their volume.
// Faces are counter-clockwise seen from outside.
#include <kvformats/polyhedron.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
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

// A face of an outer loop and, optionally, one hole.
inline void addLoopFace(kvf::Polyhedron& body, std::initializer_list<uint32_t> outer,
                        std::initializer_list<uint32_t> hole = {}) {
    body.addFace(outer.begin(), outer.size());
    if (hole.size() > 0) body.addHole(hole.begin(), hole.size());
}

// A square frame: the box [0,size]x[0,size]x[0,h] with the square hole
// [hole0,hole1]x[hole0,hole1] through it. Top and bottom faces carry a hole
// loop. Volume (size^2 - (hole1 - hole0)^2) h.
inline kvf::Polyhedron frame(double size, double hole0, double hole1, double h) {
    kvf::Polyhedron body;
    const double outer[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    const double inner[4][2] = {{hole0, hole0}, {hole1, hole0}, {hole1, hole1}, {hole0, hole1}};
    for (double z : {0.0, h}) {
        for (const auto& q : outer)
            body.addPoint(q[0], q[1], z);
        for (const auto& q : inner)
            body.addPoint(q[0], q[1], z);
    }
    // Vertices: bottom outer 0-3, bottom inner 4-7, top outer 8-11, top inner 12-15.
    addLoopFace(body, {8, 9, 10, 11}, {12, 15, 14, 13}); // top, seen from +z
    addLoopFace(body, {0, 3, 2, 1}, {4, 5, 6, 7});       // bottom, seen from -z
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t j = (i + 1) % 4;
        addLoopFace(body, {i, j, 8 + j, 8 + i});           // outer walls face outwards
        addLoopFace(body, {4 + j, 4 + i, 12 + i, 12 + j}); // hole walls face the hole's axis
    }
    return body;
}

// Geodesic sphere: every face of an icosahedron cut into frequency^2
// triangles, vertices shared along the icosahedron's edges, all projected to
// the sphere. 20 * frequency^2 triangles, closed.
inline kvf::Polyhedron geodesicSphere(uint32_t frequency, double radius = 1.0) {
    const uint32_t n = frequency < 1 ? 1 : frequency;
    const double t = (1 + std::sqrt(5.0)) / 2;
    const double corner[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                   {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<std::array<uint32_t, 2>> edges;
    for (const auto& f : faces)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = f[k], b = f[(k + 1) % 3];
            if (a < b) edges.push_back({a, b});
        }

    kvf::Polyhedron body;
    auto add = [&](double x, double y, double z) {
        const double s = radius / std::sqrt(x * x + y * y + z * z);
        return body.addPoint(x * s, y * s, z * s);
    };
    auto mix = [&](uint32_t a, uint32_t b, uint32_t c, double i, double j) {
        double q[3];
        for (int k = 0; k < 3; ++k)
            q[k] =
                corner[a][k] + (corner[b][k] - corner[a][k]) * i / n + (corner[c][k] - corner[a][k]) * j / n;
        return add(q[0], q[1], q[2]);
    };
    for (const auto& c : corner)
        add(c[0], c[1], c[2]);
    for (const auto& e : edges)
        for (uint32_t s = 1; s < n; ++s)
            mix(e[0], e[1], e[0], s, 0);
    auto edgePoint = [&](uint32_t a, uint32_t b, uint32_t stepFromA) -> uint32_t {
        const uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
        uint32_t index = 0;
        while (edges[index][0] != lo || edges[index][1] != hi)
            ++index;
        const uint32_t step = a == lo ? stepFromA : n - stepFromA;
        return 12 + index * (n - 1) + step - 1;
    };

    std::vector<uint32_t> grid;
    for (const auto& f : faces) {
        const uint32_t a = f[0], b = f[1], c = f[2];
        grid.assign(static_cast<size_t>(n + 1) * (n + 1), 0);
        auto at = [&](uint32_t i, uint32_t j) -> uint32_t& { return grid[i * (n + 1) + j]; };
        for (uint32_t i = 0; i <= n; ++i)
            for (uint32_t j = 0; i + j <= n; ++j) {
                if (i == 0 && j == 0)
                    at(i, j) = a;
                else if (i == n)
                    at(i, j) = b;
                else if (j == n)
                    at(i, j) = c;
                else if (j == 0)
                    at(i, j) = edgePoint(a, b, i);
                else if (i == 0)
                    at(i, j) = edgePoint(a, c, j);
                else if (i + j == n)
                    at(i, j) = edgePoint(b, c, j);
                else
                    at(i, j) = mix(a, b, c, i, j);
            }
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; i + j < n; ++j) {
                const uint32_t t1[3] = {at(i, j), at(i + 1, j), at(i, j + 1)};
                body.addFace(t1, 3);
                if (i + j + 2 <= n) {
                    const uint32_t t2[3] = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    body.addFace(t2, 3);
                }
            }
    }
    return body;
}

// The body without its last face: open along that face's edges.
inline kvf::Polyhedron withoutLastFace(const kvf::Polyhedron& body) {
    kvf::Polyhedron open = body;
    const uint32_t firstLoop = open.faceLoopStart[open.faceCount() - 1];
    open.loopVertices.resize(open.loopStart[firstLoop]);
    open.loopStart.resize(size_t(firstLoop) + 1);
    open.faceLoopStart.pop_back();
    return open;
}

// One triangle in the plane z = 0, alone: it bounds no volume.
inline kvf::Polyhedron loneTriangle() {
    kvf::Polyhedron body;
    for (int k = 0; k < 3; ++k)
        body.addPoint(k == 0, k == 1, 0);
    const uint32_t triangle[3] = {0, 1, 2};
    body.addFace(triangle, 3);
    return body;
}

// Signed volume by the divergence theorem: each loop contributes the cones
// from its body's first point over its fan, which sum to the exact flux of a
// planar loop (convex or not); holes, running the other way, subtract.
// Relative to the first point, so that a body far from the origin loses
// nothing to cancellation.
inline double volume(const kvf::Polyhedron& body) {
    double sum = 0.0;
    const double* o = body.points.data();
    for (size_t l = 0; l < body.loopCount(); ++l) {
        const uint32_t* loop = &body.loopVertices[body.loopStart[l]];
        const size_t n = body.loopStart[l + 1] - body.loopStart[l];
        auto at = [&](size_t k, double p[3]) {
            for (int i = 0; i < 3; ++i)
                p[i] = body.points[3 * loop[k] + i] - o[i];
        };
        double a[3], b[3], c[3];
        at(0, a);
        for (size_t k = 1; k + 1 < n; ++k) {
            at(k, b);
            at(k + 1, c);
            sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
    }
    return sum / 6.0;
}

} // namespace kvbench
