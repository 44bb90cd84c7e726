#pragma once
// Polyhedra for the SAT tests and benchmark, and the volume they enclose.
#include "kvformats/polyhedron.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kvf::test {

// Signed volume by the divergence theorem: each loop contributes the cones from
// the origin over its fan, which sum to the exact flux of a planar loop (convex
// or not); holes, running the other way, subtract.
inline double volume(const Polyhedron& body) {
    double sum = 0;
    const double* p = body.points.data();
    for (size_t l = 0; l < body.loopCount(); ++l) {
        const uint32_t begin = body.loopStart[l], end = body.loopStart[l + 1];
        const double* a = p + 3 * body.loopVertices[begin];
        for (uint32_t i = begin + 1; i + 1 < end; ++i) {
            const double* b = p + 3 * body.loopVertices[i];
            const double* c = p + 3 * body.loopVertices[i + 1];
            sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
    }
    return sum / 6;
}

inline void addLoopFace(Polyhedron& body, std::initializer_list<uint32_t> outer,
                        std::initializer_list<uint32_t> hole = {}) {
    body.addFace(outer.begin(), outer.size());
    if (hole.size() > 0) body.addHole(hole.begin(), hole.size());
}

// Axis-aligned box, faces counter-clockwise seen from outside.
inline Polyhedron box(double x0, double y0, double z0, double x1, double y1, double z1) {
    Polyhedron body;
    for (int i = 0; i < 8; ++i)
        body.addPoint(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0);
    addLoopFace(body, {0, 2, 3, 1}); // z0
    addLoopFace(body, {4, 5, 7, 6}); // z1
    addLoopFace(body, {0, 1, 5, 4}); // y0
    addLoopFace(body, {2, 6, 7, 3}); // y1
    addLoopFace(body, {0, 4, 6, 2}); // x0
    addLoopFace(body, {1, 3, 7, 5}); // x1
    return body;
}

// A square frame: the box [0,4]x[0,4]x[0,h] with the square hole [1,3]x[1,3]
// through it. Top and bottom faces carry a hole loop. Volume 12 h.
inline Polyhedron frame(double h) {
    Polyhedron body;
    const double outer[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const double inner[4][2] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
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
inline Polyhedron sphere(uint32_t frequency, double radius = 1.0) {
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

    Polyhedron body;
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

} // namespace kvf::test
