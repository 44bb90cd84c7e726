#include "mesh_internal.h"

#include <kvformats/stl.h>

namespace kvm {

Status writeStl(const kvf::Polyhedron& body, const std::string& path, bool ascii, std::string& error) {
    if (body.empty()) {
        error = path + ": " + statusText(Status::Empty);
        return Status::Empty;
    }
    std::vector<uint32_t> triangles;
    const Status status = triangulate(body, triangles);
    if (status != Status::Ok) {
        error = path + ": " + statusText(status);
        return status;
    }
    if (!kvf::writeStlIndexed(path, body.points.data(), triangles.data(), triangles.size() / 3,
                              ascii ? kvf::StlFormat::Ascii : kvf::StlFormat::Binary, "Kelvane", error))
        return Status::WriteFailed;
    return Status::Ok;
}

} // namespace kvm
