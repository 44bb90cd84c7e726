// Validity of solids: operands before a Boolean and results before anyone
// may use them. Everything runs on double coordinates with exact predicates
// (the inexact-constructions kernel's predicates are exact, and about ten
// times faster than the exact kernel's). The test for crossing faces is the
// dearest part and runs on all cores.
#include "mesh_cgal.h"

#include <CGAL/box_intersection_d.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace kvm {

namespace detail {
namespace {

using Point = Kernel::Point_3;
using Box = CGAL::Box_intersection_d::Box_with_handle_d<double, 3, const uint32_t*>;

struct Found {};

// Whether triangles a and b cross or touch other than through what they
// share by vertex number: a common edge may only be a hinge, a common vertex
// only a point of contact.
bool pairCrosses(const double* points, const uint32_t* a, const uint32_t* b) {
    int shared = 0, ai = -1, bi = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i] == b[j]) {
                ++shared;
                ai = i;
                bi = j;
            }
    auto p = [points](uint32_t v) { return pointAt(points, v); };
    if (shared == 3) return true; // the same triangle twice
    if (shared == 2) {
        // The edge is a hinge unless both triangles lie in one plane on one side of it.
        uint32_t s[2], ra = kNone, rb = kNone;
        int k = 0;
        for (int i = 0; i < 3; ++i) {
            const bool inB = a[i] == b[0] || a[i] == b[1] || a[i] == b[2];
            if (inB)
                s[k++] = a[i];
            else
                ra = a[i];
        }
        for (int j = 0; j < 3; ++j)
            if (b[j] != s[0] && b[j] != s[1]) rb = b[j];
        return CGAL::coplanar(p(s[0]), p(s[1]), p(ra), p(rb)) &&
               CGAL::coplanar_orientation(p(s[0]), p(s[1]), p(ra), p(rb)) == CGAL::POSITIVE;
    }
    const Kernel::Triangle_3 ta(p(a[0]), p(a[1]), p(a[2])), tb(p(b[0]), p(b[1]), p(b[2]));
    if (shared == 1) {
        // Two triangles meeting at a vertex overlap elsewhere only if the
        // side opposite that vertex of one of them meets the other.
        const Kernel::Segment_3 sa(p(a[(ai + 1) % 3]), p(a[(ai + 2) % 3]));
        const Kernel::Segment_3 sb(p(b[(bi + 1) % 3]), p(b[(bi + 2) % 3]));
        return CGAL::do_intersect(ta, sb) || CGAL::do_intersect(tb, sa);
    }
    return CGAL::do_intersect(ta, tb);
}

Box boxOf(const double* points, const uint32_t* t) {
    return Box(pointAt(points, t[0]).bbox() + pointAt(points, t[1]).bbox() + pointAt(points, t[2]).bbox(), t);
}

// All triangles against each other. CGAL's own parallel sweep copies every
// box sixteen times and does about four times the work of one thread, which
// a busy machine cannot repay. Instead the triangles are cut into slabs
// across the longest axis, a triangle in every slab its extent touches, and
// each slab is swept on one thread. Two crossing triangles share a point,
// which lies in some slab that both touch, so that slab's sweep finds them;
// triangles that share an edge or a vertex are told apart by their vertex
// numbers, whichever slab they fall in.
bool anyCrossing(const double* points, const std::vector<uint32_t>& tri) {
    const size_t count = tri.size() / 3;
    std::vector<Box> boxes;
    boxes.reserve(count);
    for (size_t t = 0; t < count; ++t)
        boxes.push_back(boxOf(points, &tri[3 * t]));
    auto sweep = [points](std::vector<Box>& slab) {
        try {
            CGAL::box_self_intersection_d(slab.begin(), slab.end(), [points](const Box& x, const Box& y) {
                if (pairCrosses(points, x.handle(), y.handle())) throw Found();
            });
        } catch (const Found&) {
            return true;
        }
        return false;
    };
    const size_t slabs =
        std::min<size_t>(4 * std::max(1u, std::thread::hardware_concurrency()), count / 8192);
    if (slabs < 2) return sweep(boxes);
    CGAL::Bbox_3 all;
    for (const Box& box : boxes)
        all += box.bbox();
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (all.max(k) - all.min(k) > all.max(axis) - all.min(axis)) axis = k;
    // Slab bounds at quantiles of the box midpoints, so that the slabs hold
    // about as many triangles.
    std::vector<double> middle(count);
    for (size_t t = 0; t < count; ++t)
        middle[t] = 0.5 * (boxes[t].min_coord(axis) + boxes[t].max_coord(axis));
    std::vector<double> bound;
    for (size_t s = 1; s < slabs; ++s) {
        std::nth_element(middle.begin(), middle.begin() + s * count / slabs, middle.end());
        bound.push_back(middle[s * count / slabs]);
    }
    std::sort(bound.begin(), bound.end());
    bound.erase(std::unique(bound.begin(), bound.end()), bound.end());
    // Slab s covers [bound[s-1], bound[s]], the first and last open outwards.
    std::vector<std::vector<Box>> slabBoxes(bound.size() + 1);
    for (const Box& box : boxes) {
        size_t s = size_t(std::lower_bound(bound.begin(), bound.end(), box.min_coord(axis)) - bound.begin());
        for (; s <= bound.size(); ++s) {
            slabBoxes[s].push_back(box);
            if (s == bound.size() || bound[s] > box.max_coord(axis)) break;
        }
    }
    std::atomic<bool> found(false);
    tbb::parallel_for(size_t(0), slabBoxes.size(), [&](size_t s) {
        if (!found.load(std::memory_order_relaxed) && sweep(slabBoxes[s])) found = true;
    });
    return found;
}

// Only the suspect triangles against all: linear in the triangles, plus the
// few suspects' sweep.
bool suspectCrossing(const double* points, const std::vector<uint32_t>& tri,
                     const std::vector<char>& suspect) {
    const size_t count = tri.size() / 3;
    std::vector<Box> few, all;
    all.reserve(count);
    for (size_t t = 0; t < count; ++t) {
        all.push_back(boxOf(points, &tri[3 * t]));
        if (suspect[t]) few.push_back(all.back());
    }
    if (few.empty()) return false;
    try {
        CGAL::box_intersection_d(
            few.begin(), few.end(), all.begin(), all.end(), [points](const Box& x, const Box& y) {
                if (x.handle() != y.handle() && pairCrosses(points, x.handle(), y.handle())) throw Found();
            });
    } catch (const Found&) {
        return true;
    }
    return false;
}

} // namespace

bool trianglesCross(const double* points, const std::vector<uint32_t>& triangles,
                    const std::vector<char>* suspect) {
    try {
        // Many suspects are swept faster all together on all cores.
        const size_t suspects = suspect ? size_t(std::count(suspect->begin(), suspect->end(), 1)) : 0;
        if (suspect && suspects < triangles.size() / 48) return suspectCrossing(points, triangles, *suspect);
        return anyCrossing(points, triangles);
    } catch (const std::exception&) {
        return true;
    }
}

Status checkTriangles(const std::vector<double>& points, const std::vector<uint32_t>& tri, bool topology) {
    const double* p = points.data();
    if (topology) {
        std::atomic<bool> flat(false);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, tri.size() / 3, 1 << 14),
                          [&](const tbb::blocked_range<size_t>& range) {
                              for (size_t t = range.begin(); t != range.end() && !flat; ++t)
                                  if (CGAL::collinear(pointAt(p, tri[3 * t]), pointAt(p, tri[3 * t + 1]),
                                                      pointAt(p, tri[3 * t + 2])))
                                      flat = true;
                          });
        if (flat) return Status::ZeroAreaFace;
        std::vector<uint32_t> twin;
        bool nonManifold = false;
        if (const Status status = computeTwins(tri, p, points.size() / 3, twin, nonManifold);
            status != Status::Ok)
            return status;
    }
    // Tetrahedra from a point of the body: far from the origin, products of
    // absolute coordinates would cancel away the volume.
    if (tri.empty()) return Status::NoVolume;
    const double* o = p + 3 * size_t(tri[0]);
    double sum = 0.0;
    for (size_t t = 0; t < tri.size(); t += 3) {
        double a[3], b[3], c[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = p[3 * size_t(tri[t]) + size_t(k)] - o[k];
            b[k] = p[3 * size_t(tri[t + 1]) + size_t(k)] - o[k];
            c[k] = p[3 * size_t(tri[t + 2]) + size_t(k)] - o[k];
        }
        sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return sum > 0.0 ? Status::Ok : Status::NoVolume;
}

} // namespace detail

Status checkSolid(const kvf::Polyhedron& body) {
    if (body.empty()) return Status::Empty;
    if (const Status valid = detail::validate(body); valid != Status::Ok) return valid;
    const double* points = body.points.data();
    for (size_t l = 0; l < body.loopCount(); ++l) {
        const uint32_t begin = body.loopStart[l], end = body.loopStart[l + 1];
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t v = body.loopVertices[i], w = body.loopVertices[i + 1 < end ? i + 1 : begin];
            if (v == w || detail::pointAt(points, v) == detail::pointAt(points, w))
                return Status::ZeroLengthEdge;
        }
    }
    std::vector<uint32_t> tri;
    if (const Status status = triangulate(body, tri); status != Status::Ok) return status;
    if (const Status status = detail::checkTriangles(body.points, tri, true); status != Status::Ok)
        return status;
    // Pinched vertices and edges where solids touch stay shared here: they
    // are contacts by vertex number, not crossings.
    return detail::trianglesCross(points, tri) ? Status::SelfIntersecting : Status::Ok;
}

Status check(Body& body) {
    if (body.checked()) return Status::Ok;
    const Status status = checkSolid(body.faces());
    detail::BodyAccess::setChecked(body, status == Status::Ok);
    return status;
}

} // namespace kvm
