// libFuzzer target: the STL reader on arbitrary bytes must report, never crash,
// and what it accepts must be whole triangles.
#include "kvformats/stl.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool keepNormals : {false, true}) {
        kvf::StlMesh mesh;
        std::string error;
        const bool ok = kvf::readStlBuffer(reinterpret_cast<const char*>(data), size, "fuzz.stl", mesh, error,
                                           keepNormals);
        if (ok != error.empty()) __builtin_trap();
        if (!ok && !mesh.corners.empty()) __builtin_trap();
        if (mesh.corners.size() % 9 != 0) __builtin_trap();
        if (keepNormals && mesh.normals.size() != 3 * mesh.triangleCount()) __builtin_trap();
    }
    return 0;
}
