// Command-line access to the SAT codec for the peer checks in sat_peer.py:
//   sat_probe read FILE             prints what the reader made of FILE, as JSON
//   sat_probe write SHAPE VERSION FILE
//                                   writes a test shape and prints its volume
#include "kvformats/sat.h"
#include "mesh_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void printBody(const kvf::Polyhedron& body, bool last) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i < body.points.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], body.points[i]);
        hi[i % 3] = std::max(hi[i % 3], body.points[i]);
    }
    std::printf("{\"faces\": %zu, \"loops\": %zu, \"vertices\": %zu, \"closed\": %s, \"volume\": %.17g, "
                "\"min\": [%.17g, %.17g, %.17g], \"max\": [%.17g, %.17g, %.17g]}%s",
                body.faceCount(), body.loopCount(), body.vertexCount(), body.closed ? "true" : "false",
                kvbench::volume(body), lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], last ? "" : ", ");
}

void printExact(const kvf::Brep& body, bool last) {
    size_t planar = 0;
    for (const kvf::BrepFace& face : body.faces)
        planar += body.surfaces[size_t(face.surface)].type == kvf::BrepSurface::Type::Plane;
    std::printf("{\"faces\": %zu, \"loops\": %zu, \"planar\": %zu, \"closed\": %s}%s", body.faceCount(),
                body.loopStart.size() - 1, planar, body.closed ? "true" : "false", last ? "" : ", ");
}

int read(const char* path) {
    const kvf::SatReadResult result = kvf::readSatFile(path);
    if (!result.ok()) {
        std::printf("{\"ok\": false, \"kind\": %s, \"line\": %zu, \"message\": %s}\n",
                    quoted(kvf::satErrorKindName(result.error.kind)).c_str(), result.error.line,
                    quoted(result.error.describe()).c_str());
        return 0;
    }
    std::printf("{\"ok\": true, \"version\": %d, \"units\": %.17g, \"bodies\": [", result.header.version,
                result.header.unitsInMm);
    for (size_t i = 0; i < result.bodies.size(); ++i)
        printBody(result.bodies[i], i + 1 == result.bodies.size());
    std::printf("], \"exact\": [");
    for (size_t i = 0; i < result.exactBodies.size(); ++i)
        printExact(result.exactBodies[i], i + 1 == result.exactBodies.size());
    std::printf("]}\n");
    return 0;
}

int write(const std::string& shape, int version, const char* path) {
    std::vector<kvf::Polyhedron> bodies;
    if (shape == "cube") {
        bodies.push_back(kvbench::box(-1, -2, -3, 4, 5, 6));
    } else if (shape == "frame") {
        bodies.push_back(kvbench::frame(4, 1, 3, 2));
    } else if (shape == "sphere") {
        bodies.push_back(kvbench::geodesicSphere(6, 10));
    } else if (shape == "pair") {
        bodies.push_back(kvbench::box(0, 0, 0, 1, 1, 1));
        bodies.push_back(kvbench::box(5, 0, 0, 7, 2, 3));
    } else if (shape == "sheet") {
        kvf::Polyhedron sheet;
        for (double v : {0.0, 10.0})
            sheet.addPoint(v, 0, 0), sheet.addPoint(v, 10, 0);
        const uint32_t square[4] = {0, 2, 3, 1};
        sheet.addFace(square, 4);
        sheet.closed = false;
        bodies.push_back(sheet);
    } else {
        std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
        return 2;
    }
    std::vector<const kvf::Polyhedron*> pointers;
    for (const kvf::Polyhedron& body : bodies)
        pointers.push_back(&body);
    kvf::SatWriteOptions options;
    options.version = version;
    const kvf::SatError error = kvf::writeSatFile(path, pointers, options);
    if (error) {
        std::fprintf(stderr, "%s\n", error.describe().c_str());
        return 1;
    }
    std::printf("{\"bodies\": [");
    for (size_t i = 0; i < bodies.size(); ++i)
        printBody(bodies[i], i + 1 == bodies.size());
    std::printf("]}\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) return read(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "write") == 0) return write(argv[2], std::atoi(argv[3]), argv[4]);
    std::fprintf(stderr, "usage: sat_probe read FILE | sat_probe write SHAPE VERSION FILE\n");
    return 2;
}
