#include "mesh_io.h"

#include <cmath>
#include <cstring>

#include "utf8.h"

namespace qdlib {

std::string PosixPath(const CString& path) {
    std::string bytes = kvwin32::ToUtf8(path.str());
    for (char& c : bytes)
        if (c == '\\') c = '/';
    return bytes;
}

CString FromUtf8(const std::string& text) {
    return CString(kvwin32::FromUtf8(text));
}

namespace {

bool IsFinite(const ON_3fPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool NotFinite(int vertex, CString& error) {
    error.Format(L"Vertex %d of the mesh has a coordinate that is not a finite number", vertex);
    return false;
}

} // namespace

bool CheckMeshForWriting(const ON_Mesh& mesh, bool allVertices, CString& error) {
    const int vertexCount = mesh.VertexCount();
    if (mesh.FaceCount() == 0) {
        error = L"The mesh has no faces";
        return false;
    }
    if (allVertices)
        for (int v = 0; v < vertexCount; ++v)
            if (!IsFinite(mesh.m_V[v])) return NotFinite(v, error);
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        for (int k = 0; k < 4; ++k) {
            const int v = face.vi[k];
            if (v < 0 || v >= vertexCount) {
                error.Format(L"Face %d of the mesh refers to vertex %d, but the mesh has %d vertices", f, v,
                             vertexCount);
                return false;
            }
            if (!allVertices && !IsFinite(mesh.m_V[v])) return NotFinite(v, error);
        }
    }
    return true;
}

namespace {

uint64_t Bits(float value) {
    value += 0.0f; // -0 becomes +0, so both hash alike
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t Bits(double value) {
    value += 0.0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <class Real> uint64_t HashPoint(const Real* p) {
    uint64_t h = Bits(p[0]) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + Bits(p[1]) * 0xC2B2AE3D27D4EB4Full;
    h ^= (h >> 31) + Bits(p[2]) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

template <class Real> bool SamePoint(const Real* a, const Real* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

template <class Real>
void Weld(const Real* xyz, std::size_t count, std::vector<uint32_t>& weldedOf,
          std::vector<uint32_t>& firstOf) {
    constexpr uint32_t kEmpty = UINT32_MAX;
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<uint32_t> slots(capacity, kEmpty); // distinct point index per slot
    weldedOf.resize(count);
    firstOf.clear();
    firstOf.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Real* p = xyz + 3 * i;
        std::size_t slot = HashPoint(p) & mask;
        for (;;) {
            const uint32_t k = slots[slot];
            if (k == kEmpty) {
                slots[slot] = static_cast<uint32_t>(firstOf.size());
                weldedOf[i] = static_cast<uint32_t>(firstOf.size());
                firstOf.push_back(static_cast<uint32_t>(i));
                break;
            }
            if (SamePoint(xyz + 3 * std::size_t(firstOf[k]), p)) {
                weldedOf[i] = k;
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
}

} // namespace

void WeldPoints(const float* xyz, std::size_t count, std::vector<uint32_t>& weldedOf,
                std::vector<uint32_t>& firstOf) {
    Weld(xyz, count, weldedOf, firstOf);
}

void WeldPoints(const double* xyz, std::size_t count, std::vector<uint32_t>& weldedOf,
                std::vector<uint32_t>& firstOf) {
    Weld(xyz, count, weldedOf, firstOf);
}

namespace {

void TriangleNormal(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, double n[3]) {
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0)
        for (int k = 0; k < 3; ++k)
            n[k] /= length;
}

double Agreement(const ON_3dPoint& p, const ON_3dPoint& q, const ON_3dPoint& r, const ON_3dPoint& s,
                 const ON_3dPoint& t, const ON_3dPoint& u) {
    double m[3], n[3];
    TriangleNormal(p, q, r, m);
    TriangleNormal(s, t, u, n);
    return m[0] * n[0] + m[1] * n[1] + m[2] * n[2];
}

} // namespace

bool SplitAlongBD(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, const ON_3dPoint& d) {
    return Agreement(a, b, d, b, c, d) > Agreement(a, b, c, a, c, d);
}

} // namespace qdlib
