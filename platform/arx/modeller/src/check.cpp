// Validity of solid operands. The self-intersection test runs on the
// inexact-constructions kernel (its predicates are exact and it is about ten
// times faster than on exact-kernel meshes) and on all cores: it is the
// dearest part of the check.
#include "mesh_internal.h"

#include <CGAL/Polygon_mesh_processing/self_intersections.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace kvm {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace detail {

bool selfIntersects(const Mesh& mesh) {
    // CGAL's own parallel sweep copies every box sixteen times and does about
    // four times the work of one thread, which a busy machine cannot repay.
    // Instead the faces are cut into slabs across the longest axis, a face in
    // every slab its extent touches, and each slab is swept on one thread.
    // Two crossing faces share a point, which lies in some slab that both
    // faces touch, so that slab's sweep finds them; faces touching along an
    // edge or at a vertex are told apart by the mesh's connectivity, whichever
    // slab they fall in.
    const size_t faces = mesh.number_of_faces();
    const size_t slabs =
        std::min<size_t>(4 * std::max(1u, std::thread::hardware_concurrency()), faces / 8192);
    try {
        if (slabs < 2) return PMP::does_self_intersect(mesh);
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const Mesh::Vertex_index v : mesh.vertices())
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], mesh.point(v)[k]);
                hi[k] = std::max(hi[k], mesh.point(v)[k]);
            }
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
        // Each face's extent along the axis, and slab bounds at quantiles of
        // the face midpoints so that the slabs hold about as many faces.
        std::vector<double> faceLo(faces), faceHi(faces), middle(faces);
        for (const Mesh::Face_index f : mesh.faces()) {
            double a = HUGE_VAL, b = -HUGE_VAL;
            for (const Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
                a = std::min(a, mesh.point(v)[axis]);
                b = std::max(b, mesh.point(v)[axis]);
            }
            faceLo[f.idx()] = a;
            faceHi[f.idx()] = b;
            middle[f.idx()] = 0.5 * (a + b);
        }
        std::vector<double> bound;
        for (size_t s = 1; s < slabs; ++s) {
            std::nth_element(middle.begin(), middle.begin() + s * faces / slabs, middle.end());
            bound.push_back(middle[s * faces / slabs]);
        }
        std::sort(bound.begin(), bound.end());
        bound.erase(std::unique(bound.begin(), bound.end()), bound.end());
        // Slab s covers [bound[s-1], bound[s]], the first and last open outwards.
        std::vector<std::vector<Mesh::Face_index>> slabFaces(bound.size() + 1);
        for (const Mesh::Face_index f : mesh.faces()) {
            size_t s = size_t(std::lower_bound(bound.begin(), bound.end(), faceLo[f.idx()]) - bound.begin());
            for (; s <= bound.size(); ++s) {
                slabFaces[s].push_back(f);
                if (s == bound.size() || bound[s] > faceHi[f.idx()]) break;
            }
        }
        std::atomic<bool> found(false);
        tbb::parallel_for(size_t(0), slabFaces.size(), [&](size_t s) {
            if (!found.load(std::memory_order_relaxed) && PMP::does_self_intersect(slabFaces[s], mesh))
                found = true;
        });
        return found;
    } catch (const std::exception&) {
        return true;
    }
}

uint64_t fingerprint(const kvf::Polyhedron& body) {
    // Four independent lanes keep the multiplications from waiting on each
    // other; each array's length goes in too, so shifting data between the
    // arrays changes the result.
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                        0x27D4EB2F165667C5ull};
    auto mix = [](uint64_t h, uint64_t w) {
        h ^= w;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    };
    auto hashBytes = [&](const void* data, size_t bytes) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 32 <= bytes; i += 32) {
            uint64_t w[4];
            std::memcpy(w, p + i, 32);
            for (int k = 0; k < 4; ++k)
                lane[k] = mix(lane[k], w[k]);
        }
        uint64_t tail[4] = {0, 0, 0, 0};
        if (bytes > i) std::memcpy(tail, p + i, bytes - i);
        for (int k = 0; k < 4; ++k)
            lane[k] = mix(lane[k], tail[k]);
        lane[0] = mix(lane[0], bytes);
    };
    hashBytes(body.points.data(), body.points.size() * sizeof(double));
    hashBytes(body.loopVertices.data(), body.loopVertices.size() * sizeof(uint32_t));
    hashBytes(body.loopStart.data(), body.loopStart.size() * sizeof(uint32_t));
    hashBytes(body.faceLoopStart.data(), body.faceLoopStart.size() * sizeof(uint32_t));
    uint64_t h = uint64_t(body.closed);
    for (int k = 0; k < 4; ++k)
        h = mix(h, lane[k]);
    return h;
}

} // namespace detail

Status checkSolid(const kvf::Polyhedron& body) {
    if (body.empty()) return Status::Empty;
    std::vector<uint32_t> tri;
    Status status = triangulate(body, tri);
    if (status != Status::Ok) return status;
    std::vector<uint32_t> twin;
    status = detail::computeTwins(tri, body.vertexCount(), twin);
    if (status != Status::Ok) return status;
    if (!(volume(body) > 0.0)) return Status::NoVolume;
    // Pinched vertices stay shared here: split, their fans would touch and
    // count as intersecting; shared, they are neighbours by index.
    const std::vector<uint32_t> extraSource;
    detail::Mesh mesh;
    detail::buildMesh(body.points.data(), body.vertexCount(), extraSource, tri, twin, mesh);
    return detail::selfIntersects(mesh) ? Status::SelfIntersecting : Status::Ok;
}

Status prepareSolid(kvf::Polyhedron& body) {
    SolidCheck check;
    return prepareSolid(body, check);
}

Status prepareSolid(kvf::Polyhedron& body, SolidCheck& check) {
    body.closed = true;
    if (check.covers(body)) return Status::Ok;
    check.passed_ = false;
    const Status status = checkSolid(body);
    if (status != Status::Ok) return status;
    check.fingerprint_ = detail::fingerprint(body);
    check.passed_ = true;
    return Status::Ok;
}

bool SolidCheck::covers(const kvf::Polyhedron& body) const {
    return passed_ && !body.empty() && fingerprint_ == detail::fingerprint(body);
}

} // namespace kvm
