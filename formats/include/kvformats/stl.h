#pragma once
// Binary and ASCII STL on flat arrays.
//
// A triangle is 9 floats (x, y, z of its three corners, in file order). Binary
// and ASCII are told apart by size: a file of exactly 84 + 50 * n bytes, n
// being the count at offset 80, is binary even when its header begins with
// "solid" (several exporters write such headers).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvf {

struct StlMesh {
    std::vector<float> corners; // 9 per triangle
    std::vector<float> normals; // 3 per triangle, only when asked for on reading
    std::string name;           // ASCII solid name or the binary header, trailing blanks and NULs removed
    bool binary = true;

    size_t triangleCount() const { return corners.size() / 9; }
};

// Reads a whole STL file into `mesh` (its previous content is replaced). On
// failure returns false with `error` naming the file, the byte offset or line
// and what was expected; `mesh` is then empty.
bool readStl(const std::string& path, StlMesh& mesh, std::string& error, bool keepNormals = false);

// The same on bytes in memory; `sourceName` names them in messages.
bool readStlBuffer(const char* data, size_t size, const std::string& sourceName, StlMesh& mesh,
                   std::string& error, bool keepNormals = false);

enum class StlFormat { Binary, Ascii };

// Writes triangles given as corner coordinates (9 floats each). Facet normals
// are computed from the corners (zero for a degenerate triangle).
bool writeStl(const std::string& path, const float* corners, size_t triangleCount, StlFormat format,
              const std::string& solidName, std::string& error);

// Writes indexed triangles: `points` holds x, y, z per vertex, `triangles`
// three vertex indices per triangle (counter-clockwise seen from outside).
bool writeStlIndexed(const std::string& path, const double* points, const uint32_t* triangles,
                     size_t triangleCount, StlFormat format, const std::string& solidName,
                     std::string& error);

} // namespace kvf
