// STL in (to a welded mesh) and out.
#include "QDLib.h"

#include <kvformats/stl.h>

#include <climits>

#include "mesh_io.h"
#include "options_form.h"

namespace {

CString lastError;

int Fail(const CString& text) {
    lastError = text;
    return 0;
}

} // namespace

int QDSTL::STLToMesh(CString path, ON_Mesh& mesh) {
    if (path.IsEmpty()) return Fail(L"No file name given for the STL file");
    kvf::StlMesh stl;
    std::string error;
    if (!kvf::readStl(qdlib::PosixPath(path), stl, error)) return Fail(qdlib::FromUtf8(error));
    const size_t triangleCount = stl.triangleCount();
    if (3 * triangleCount > static_cast<size_t>(INT_MAX)) {
        CString text;
        text.Format(L"%s holds %llu triangles, more than a mesh can index", path.GetString(),
                    static_cast<unsigned long long>(triangleCount));
        return Fail(text);
    }

    // Corners at the same position become one vertex, so a closed solid read
    // back is closed in the mesh's topology too.
    std::vector<uint32_t> weldedOf, firstOf;
    qdlib::WeldPoints(stl.corners.data(), 3 * triangleCount, weldedOf, firstOf);

    ON_Mesh result(static_cast<int>(triangleCount), static_cast<int>(firstOf.size()), false, false);
    result.m_V.SetCount(static_cast<int>(firstOf.size()));
    for (size_t k = 0; k < firstOf.size(); ++k) {
        const float* p = &stl.corners[3 * size_t(firstOf[k])];
        result.m_V[static_cast<int>(k)] = ON_3fPoint(p[0], p[1], p[2]);
    }
    result.m_F.SetCount(static_cast<int>(triangleCount));
    int faceCount = 0;
    for (size_t t = 0; t < triangleCount; ++t) {
        const int a = static_cast<int>(weldedOf[3 * t]);
        const int b = static_cast<int>(weldedOf[3 * t + 1]);
        const int c = static_cast<int>(weldedOf[3 * t + 2]);
        // A triangle whose corners coincide has no area and would be an
        // invalid mesh face; it is the only kind left out.
        if (a == b || b == c || c == a) continue;
        ON_MeshFace& face = result.m_F[faceCount++];
        face.vi[0] = a;
        face.vi[1] = b;
        face.vi[2] = c;
        face.vi[3] = c;
    }
    result.m_F.SetCount(faceCount);
    if (faceCount < static_cast<int>(triangleCount)) result.CullUnusedVertices();
    mesh = std::move(result);
    return 1;
}

int QDSTL::GetSTLExportOptions(int& option, const HWND*) {
    const std::vector<qdlib::FormChoice> choices = {{kBinary, L"Binary"}, {kAscii, L"ASCII"}};
    return qdlib::AskChoice(L"STL export options", L"STL format", choices, kBinary, option) ? 1 : 0;
}

int QDSTL::MeshToSTL(const ON_Mesh& mesh, CString path, int option) {
    if (option != kBinary && option != kAscii) {
        CString text;
        text.Format(L"Unsupported STL export option %d (1: binary, 0: ASCII)", option);
        return Fail(text);
    }
    if (path.IsEmpty()) return Fail(L"No file name given for the STL file");
    CString problem;
    if (!qdlib::CheckMeshForWriting(mesh, false, problem)) return Fail(problem);

    std::vector<float> corners;
    corners.reserve(9 * size_t(mesh.TriangleCount() + 2 * mesh.QuadCount()));
    auto put = [&](int v) {
        const ON_3fPoint& p = mesh.m_V[v];
        corners.insert(corners.end(), {p.x, p.y, p.z});
    };
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const int* vi = mesh.m_F[f].vi;
        if (mesh.m_F[f].IsTriangle()) {
            put(vi[0]), put(vi[1]), put(vi[2]);
        } else if (qdlib::SplitAlongBD(mesh.m_V[vi[0]], mesh.m_V[vi[1]], mesh.m_V[vi[2]], mesh.m_V[vi[3]])) {
            put(vi[0]), put(vi[1]), put(vi[3]);
            put(vi[1]), put(vi[2]), put(vi[3]);
        } else {
            put(vi[0]), put(vi[1]), put(vi[2]);
            put(vi[0]), put(vi[2]), put(vi[3]);
        }
    }
    std::string error;
    const kvf::StlFormat format = option == kBinary ? kvf::StlFormat::Binary : kvf::StlFormat::Ascii;
    if (!kvf::writeStl(qdlib::PosixPath(path), corners.data(), corners.size() / 9, format, "Mesh", error))
        return Fail(qdlib::FromUtf8(error));
    return 1;
}

CString QDSTL::GetError() {
    return lastError;
}
