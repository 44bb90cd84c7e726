#pragma once
// Shared pieces of the library's readers and writers: paths, mesh checks,
// welding of positions and the choice of a quad's diagonal.
#include <afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace qdlib {

// The path as the POSIX calls take it: UTF-8, '\' turned into '/'.
std::string PosixPath(const CString& path);

// A CString from UTF-8 text (the messages of the format codecs).
CString FromUtf8(const std::string& text);

// Checks what every writer relies on: at least one face, face indices in
// range, and finite coordinates on every vertex written: those that faces use,
// or all of them (`allVertices`) for formats that keep unused vertices. On
// failure `error` says which face or vertex is wrong.
bool CheckMeshForWriting(const ON_Mesh& mesh, bool allVertices, CString& error);

// Welds equal positions: `weldedOf[i]` receives the index of point i among
// the distinct points, which are numbered in order of first occurrence;
// `firstOf[k]` is the first point of distinct point k. Positions are equal
// when their coordinates compare equal (so 0 and -0 weld). Runs in linear
// expected time on an open-addressing hash table.
void WeldPoints(const float* xyz, std::size_t count, std::vector<uint32_t>& weldedOf,
                std::vector<uint32_t>& firstOf);
void WeldPoints(const double* xyz, std::size_t count, std::vector<uint32_t>& weldedOf,
                std::vector<uint32_t>& firstOf);

// For a quad a b c d: true when it is to be split along b-d (triangles a b d
// and b c d), false for the diagonal a-c (a b c and a c d). The diagonal whose
// two triangles face most alike is chosen, so a concave quad is split inside.
bool SplitAlongBD(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, const ON_3dPoint& d);

} // namespace qdlib
