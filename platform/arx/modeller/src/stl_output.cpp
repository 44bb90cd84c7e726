// STL output. A binary STL file holds single-precision coordinates; rounding
// a solid's vertices to the nearest floats one by one could flatten or fold
// its thin parts, and floats near zero are finer than elsewhere. So the
// vertices go onto one grid, the spacing of floats at the body's largest
// coordinate (every point of that grid is a float), and the same repair as
// after a Boolean makes a valid solid of what that leaves. A body that does
// not bound a solid (a region's faces) is written as it is.
#include "mesh_internal.h"

#include <kvformats/stl.h>

#include <cmath>

namespace kvm {

Status writeStl(const Body& solid, const std::string& path, bool ascii, std::string& error) {
    const kvf::Polyhedron& body = solid.faces();
    if (body.empty()) {
        error = path + ": " + statusText(Status::Empty);
        return Status::Empty;
    }
    std::vector<uint32_t> triangles;
    Status status = triangulate(body, triangles);
    if (status != Status::Ok) {
        error = path + ": " + statusText(status);
        return status;
    }
    std::vector<double> points = body.points;
    if (body.closed && (solid.checked() || checkSolid(body) == Status::Ok)) {
        double largest = 0;
        for (const double c : points)
            largest = std::max(largest, std::fabs(c));
        const double spacing = largest > 0 ? std::ldexp(1.0, std::ilogb(float(largest)) - 23) : 1.0;
        detail::RoundedTriangles rounded;
        rounded.points.reserve(points.size());
        for (const double c : points)
            rounded.points.push_back(std::nearbyint(c / spacing) * spacing);
        rounded.triangles = triangles;
        rounded.exact.assign(points.size() / 3, 0);
        kvf::Polyhedron snapped;
        // Snap distances of one grid spacing and up.
        status = detail::repairRounded(rounded, spacing / 16, snapped);
        if (status != Status::Ok) {
            error = path + ": the solid cannot be held in single precision: " + statusText(status);
            return status;
        }
        points = std::move(snapped.points);
        triangles = std::move(snapped.loopVertices);
    }
    if (!kvf::writeStlIndexed(path, points.data(), triangles.data(), triangles.size() / 3,
                              ascii ? kvf::StlFormat::Ascii : kvf::StlFormat::Binary, "Kelvane", error))
        return Status::WriteFailed;
    return Status::Ok;
}

} // namespace kvm
