// Extents, volume and affine transformation: single passes over the arrays.
#include "mesh_internal.h"

#include <algorithm>
#include <cmath>

namespace kvm {

Status extents(const kvf::Polyhedron& body, Extents& box) {
    if (body.empty()) return Status::Empty;
    if (detail::validate(body) != Status::Ok) return Status::InvalidData;
    for (int k = 0; k < 3; ++k) {
        box.min[k] = HUGE_VAL;
        box.max[k] = -HUGE_VAL;
    }
    for (uint32_t v : body.loopVertices) {
        const double* p = body.points.data() + 3 * size_t(v);
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::min(box.min[k], p[k]);
            box.max[k] = std::max(box.max[k], p[k]);
        }
    }
    return Status::Ok;
}

double volume(const kvf::Polyhedron& body) {
    if (body.empty() || detail::validate(body) != Status::Ok) return 0.0;
    // Tetrahedra from a point near the body to each loop's fan; the fans of a
    // planar loop cover it with signed area, so holes (clockwise) subtract.
    Extents box;
    extents(body, box);
    const double o[3] = {0.5 * (box.min[0] + box.max[0]), 0.5 * (box.min[1] + box.max[1]),
                         0.5 * (box.min[2] + box.max[2])};
    double sum = 0.0;
    for (size_t l = 0; l < body.loopCount(); ++l) {
        const uint32_t* v = body.loopVertices.data() + body.loopStart[l];
        const size_t n = body.loopStart[l + 1] - body.loopStart[l];
        const double* p0 = body.points.data() + 3 * size_t(v[0]);
        const double a[3] = {p0[0] - o[0], p0[1] - o[1], p0[2] - o[2]};
        for (size_t i = 1; i + 1 < n; ++i) {
            const double* p1 = body.points.data() + 3 * size_t(v[i]);
            const double* p2 = body.points.data() + 3 * size_t(v[i + 1]);
            const double b[3] = {p1[0] - o[0], p1[1] - o[1], p1[2] - o[2]};
            const double c[3] = {p2[0] - o[0], p2[1] - o[1], p2[2] - o[2]};
            sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
    }
    return sum / 6.0;
}

Status transform(kvf::Polyhedron& body, const double m[16]) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return Status::InvalidTransform;
    if (m[12] != 0.0 || m[13] != 0.0 || m[14] != 0.0 || m[15] != 1.0) return Status::InvalidTransform;
    const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                       m[2] * (m[4] * m[9] - m[5] * m[8]);
    if (det == 0.0 || !std::isfinite(det)) return Status::InvalidTransform;
    std::vector<double> moved(body.points.size());
    for (size_t i = 0; i < body.points.size(); i += 3) {
        const double x = body.points[i], y = body.points[i + 1], z = body.points[i + 2];
        for (int r = 0; r < 3; ++r) {
            const double value = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3];
            if (!std::isfinite(value)) return Status::InvalidTransform;
            moved[i + size_t(r)] = value;
        }
    }
    body.points.swap(moved);
    // A mirror turns counter-clockwise loops clockwise; reversing each loop
    // (keeping its first vertex) restores outward faces and hole sense.
    if (det < 0.0)
        for (size_t l = 0; l < body.loopCount(); ++l)
            std::reverse(body.loopVertices.begin() + body.loopStart[l] + 1,
                         body.loopVertices.begin() + body.loopStart[l + 1]);
    return Status::Ok;
}

} // namespace kvm
