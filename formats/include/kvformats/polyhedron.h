#pragma once
// A polyhedral boundary representation in flat arrays: the shape that the SAT
// and STL codecs read and write, that the host's solid modeller computes on,
// and that the data-exchange library builds from meshes.
//
// A body is a list of planar faces. Each face has one or more loops of vertex
// indices: the first loop is the outer boundary, counter-clockwise seen from
// outside the solid (so its normal by the right-hand rule points outwards);
// further loops are holes, clockwise seen from outside. Vertices may be shared
// by faces that only touch at a point (pinched results stay as they are).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvf {

struct Polyhedron {
    std::vector<double> points;         // x, y, z of vertex i at 3*i .. 3*i+2
    std::vector<uint32_t> loopVertices; // vertex indices of all loops, loop after loop
    std::vector<uint32_t> loopStart; // loop l is loopVertices[loopStart[l] .. loopStart[l+1]); size loops+1
    std::vector<uint32_t>
        faceLoopStart;  // face f owns loops [faceLoopStart[f] .. faceLoopStart[f+1]); size faces+1
    bool closed = true; // a solid (closed shells) or a sheet (a region: open faces)

    Polyhedron() : loopStart{0}, faceLoopStart{0} {}

    size_t vertexCount() const { return points.size() / 3; }
    size_t loopCount() const { return loopStart.size() - 1; }
    size_t faceCount() const { return faceLoopStart.size() - 1; }
    bool empty() const { return faceCount() == 0; }

    void clear() {
        points.clear();
        loopVertices.clear();
        loopStart.assign(1, 0);
        faceLoopStart.assign(1, 0);
    }
    void reserve(size_t vertices, size_t faces, size_t loopVerticesTotal) {
        points.reserve(3 * vertices);
        loopStart.reserve(faces + 1);
        faceLoopStart.reserve(faces + 1);
        loopVertices.reserve(loopVerticesTotal);
    }
    uint32_t addPoint(double x, double y, double z) {
        points.push_back(x);
        points.push_back(y);
        points.push_back(z);
        return static_cast<uint32_t>(points.size() / 3 - 1);
    }
    // Adds a face whose only loop is the given vertex cycle.
    void addFace(const uint32_t* vertices, size_t count) {
        loopVertices.insert(loopVertices.end(), vertices, vertices + count);
        loopStart.push_back(static_cast<uint32_t>(loopVertices.size()));
        faceLoopStart.push_back(static_cast<uint32_t>(loopStart.size() - 1));
    }
    // Adds a hole loop to the face added last.
    void addHole(const uint32_t* vertices, size_t count) {
        loopVertices.insert(loopVertices.end(), vertices, vertices + count);
        loopStart.push_back(static_cast<uint32_t>(loopVertices.size()));
        faceLoopStart.back() = static_cast<uint32_t>(loopStart.size() - 1);
    }
    // Newell's normal of loop l (not unit: its length is twice the area the
    // loop encloses), pointing outwards for an outer loop.
    void loopNormal(size_t l, double normal[3]) const {
        normal[0] = normal[1] = normal[2] = 0.0;
        const uint32_t begin = loopStart[l], end = loopStart[l + 1];
        for (uint32_t i = begin; i < end; ++i) {
            const double* p = &points[3 * size_t(loopVertices[i])];
            const double* q = &points[3 * size_t(loopVertices[i + 1 < end ? i + 1 : begin])];
            normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
            normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
            normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
    }
};

} // namespace kvf
