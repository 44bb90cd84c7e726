// Meshes to faceted ACIS bodies, written as SAT text.
#include "QDLib.h"

#include <kvformats/polyhedron.h>
#include <kvformats/sat.h>

#include <algorithm>
#include <cmath>

#include "mesh_io.h"

static_assert(sizeof(ON_3fPoint) == 3 * sizeof(float), "mesh vertices are read as a flat float array");
static_assert(sizeof(ON_3dPoint) == 3 * sizeof(double), "mesh vertices are read as a flat double array");

namespace {

CString lastError;

bool Fail(const CString& text) {
    lastError = text;
    return false;
}

// ACIS's absolute resolution (the resabs of the SAT header): a corner farther
// than this from its face's plane is not on the face.
constexpr double kResAbs = 1e-6;

struct Vec {
    double x, y, z;
};
Vec operator-(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Appends one mesh to the body as its own shell, from its vertices in double
// precision where it has them in step with its floats (SAT holds doubles),
// else from its floats. Corners are welded by exact position, so faces that
// meet share edges and vertices in the SAT file.
template <class MeshVertex> class ShellBuilder {
  public:
    ShellBuilder(const ON_Mesh& mesh, const MeshVertex* points, kvf::Polyhedron& body)
        : m_mesh(mesh), m_points(points), m_body(body) {}

    // Returns the number of faces added.
    size_t Build() {
        const int vertexCount = m_mesh.VertexCount();
        qdlib::WeldPoints(&m_points[0].x, static_cast<size_t>(vertexCount), m_weldedOf, m_firstOf);
        m_bodyIndex.assign(m_firstOf.size(), UINT32_MAX);
        // Room for the worst case (every quad split in two) up front: growing
        // the arrays face by face copies them and faults in fresh pages again.
        const size_t faces = static_cast<size_t>(m_mesh.FaceCount());
        m_body.reserve(m_body.vertexCount() + m_firstOf.size(), m_body.faceCount() + 2 * faces,
                       m_body.loopVertices.size() + 6 * faces);
        m_firstLoop = m_body.loopCount();
        for (int f = 0; f < m_mesh.FaceCount(); ++f)
            AddFace(m_mesh.m_F[f]);
        return m_body.loopCount() - m_firstLoop;
    }

    // Turns the shell's faces round when it encloses a negative volume, so a
    // mesh whose faces point inwards still describes the solid it bounds.
    void OrientOutwards() {
        const size_t end = m_body.loopCount();
        if (end == m_firstLoop) return;
        // Relative to the shell's first corner: keeps the volume sum well conditioned.
        const Vec origin = Point(m_body.loopVertices[m_body.loopStart[m_firstLoop]]);
        double volume = 0.0;
        for (size_t l = m_firstLoop; l < end; ++l) {
            const uint32_t* loop = m_body.loopVertices.data() + m_body.loopStart[l];
            const size_t n = m_body.loopStart[l + 1] - m_body.loopStart[l];
            const Vec a = Point(loop[0]) - origin;
            for (size_t k = 1; k + 1 < n; ++k)
                volume += Dot(a, Cross(Point(loop[k]) - origin, Point(loop[k + 1]) - origin));
        }
        if (volume >= 0.0) return;
        for (size_t l = m_firstLoop; l < end; ++l) {
            uint32_t* first = m_body.loopVertices.data() + m_body.loopStart[l];
            uint32_t* last = m_body.loopVertices.data() + m_body.loopStart[l + 1];
            std::reverse(first + 1, last); // keep the first corner, reverse the direction
        }
    }

  private:
    Vec Point(uint32_t bodyIndex) const {
        const double* p = &m_body.points[3 * size_t(bodyIndex)];
        return {p[0], p[1], p[2]};
    }

    Vec MeshPoint(uint32_t welded) const {
        const MeshVertex& p = m_points[m_firstOf[welded]];
        return {p.x, p.y, p.z};
    }

    uint32_t BodyVertex(uint32_t welded) {
        uint32_t& index = m_bodyIndex[welded];
        if (index == UINT32_MAX) {
            const Vec p = MeshPoint(welded);
            index = m_body.addPoint(p.x, p.y, p.z);
        }
        return index;
    }

    void AddPolygon(const uint32_t* welded, size_t count) {
        if (count == 3) {
            const Vec a = MeshPoint(welded[0]);
            const Vec n = Cross(MeshPoint(welded[1]) - a, MeshPoint(welded[2]) - a);
            if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return; // no area: no plane to put it on
        }
        uint32_t loop[4];
        for (size_t k = 0; k < count; ++k)
            loop[k] = BodyVertex(welded[k]);
        m_body.addFace(loop, count);
    }

    // A quad is one face when it is planar and simple. Otherwise, as a planar
    // face cannot hold corners off its plane (nor a crossing outline), it
    // becomes two triangles along the diagonal whose triangles agree best.
    bool IsPlanarSimpleQuad(const uint32_t* q) const {
        const Vec p[4] = {MeshPoint(q[0]), MeshPoint(q[1]), MeshPoint(q[2]), MeshPoint(q[3])};
        const Vec normal = Cross(p[2] - p[0], p[3] - p[1]); // twice the area vector of the quad
        const double length = std::sqrt(Dot(normal, normal));
        if (length == 0.0) return false;
        const Vec unit = {normal.x / length, normal.y / length, normal.z / length};
        const Vec centre = {(p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4,
                            (p[0].z + p[1].z + p[2].z + p[3].z) / 4};
        int reflex = 0;
        for (int k = 0; k < 4; ++k) {
            if (std::fabs(Dot(unit, p[k] - centre)) > kResAbs) return false;
            if (Dot(unit, Cross(p[k] - p[(k + 3) % 4], p[(k + 1) % 4] - p[k])) < 0.0) ++reflex;
        }
        return reflex <= 1;
    }

    void AddFace(const ON_MeshFace& face) {
        const int cornerCount = face.IsTriangle() ? 3 : 4;
        uint32_t corners[4];
        size_t count = 0;
        for (int k = 0; k < cornerCount; ++k) {
            const uint32_t w = m_weldedOf[static_cast<size_t>(face.vi[k])];
            if (count == 0 || corners[count - 1] != w) corners[count++] = w;
        }
        while (count > 1 && corners[count - 1] == corners[0])
            --count;
        if (count < 3) return;
        if (count == 3) {
            AddPolygon(corners, 3);
            return;
        }
        if (corners[0] == corners[2] || corners[1] == corners[3]) return; // folded onto itself
        if (IsPlanarSimpleQuad(corners)) {
            AddPolygon(corners, 4);
            return;
        }
        const MeshVertex* p = m_points;
        if (qdlib::SplitAlongBD(p[m_firstOf[corners[0]]], p[m_firstOf[corners[1]]], p[m_firstOf[corners[2]]],
                                p[m_firstOf[corners[3]]])) {
            const uint32_t first[3] = {corners[0], corners[1], corners[3]};
            const uint32_t second[3] = {corners[1], corners[2], corners[3]};
            AddPolygon(first, 3);
            AddPolygon(second, 3);
        } else {
            const uint32_t first[3] = {corners[0], corners[1], corners[2]};
            const uint32_t second[3] = {corners[0], corners[2], corners[3]};
            AddPolygon(first, 3);
            AddPolygon(second, 3);
        }
    }

    const ON_Mesh& m_mesh;
    const MeshVertex* m_points; // one per mesh vertex
    kvf::Polyhedron& m_body;
    std::vector<uint32_t> m_weldedOf;  // mesh vertex -> welded point
    std::vector<uint32_t> m_firstOf;   // welded point -> its first mesh vertex
    std::vector<uint32_t> m_bodyIndex; // welded point -> body vertex, on first use
    size_t m_firstLoop = 0;
};

bool CheckOption(const wchar_t* name, int value) {
    if (value == 0 || value == 1) return true;
    CString text;
    text.Format(L"Unsupported value %d for the %s option (0 or 1)", value, name);
    return Fail(text);
}

// False when no face of the mesh has an area.
template <class Builder> bool BuildShell(Builder&& shell, bool solid) {
    if (shell.Build() == 0) return false;
    if (solid) shell.OrientOutwards();
    return true;
}

bool AddShell(const ON_Mesh& mesh, int meshNumber, bool solid, kvf::Polyhedron& body) {
    CString problem;
    if (!qdlib::CheckMeshForWriting(mesh, false, problem)) {
        if (meshNumber >= 0) {
            CString text;
            text.Format(L"Mesh %d: %s", meshNumber, problem.GetString());
            return Fail(text);
        }
        return Fail(problem);
    }
    const bool built = mesh.HasSynchronizedDoubleAndSinglePrecisionVertices()
                           ? BuildShell(ShellBuilder<ON_3dPoint>(mesh, mesh.m_dV.Array(), body), solid)
                           : BuildShell(ShellBuilder<ON_3fPoint>(mesh, mesh.m_V.Array(), body), solid);
    if (!built) {
        CString text;
        if (meshNumber >= 0)
            text.Format(L"Mesh %d has no face with an area", meshNumber);
        else
            text = L"The mesh has no face with an area";
        return Fail(text);
    }
    return true;
}

bool WriteSat(const CString& path, const std::vector<const kvf::Polyhedron*>& bodies) {
    if (path.IsEmpty()) return Fail(L"No file name given for the SAT file");
    kvf::SatWriteOptions options;
    options.version = 700;
    const kvf::SatError error = kvf::writeSatFile(qdlib::PosixPath(path), bodies, options);
    if (error) return Fail(qdlib::FromUtf8(error.describe()));
    return true;
}

} // namespace

int QDACISMesh::MeshToSAT(const ON_Mesh& mesh, CString path, int bodyType) {
    if (!CheckOption(L"body type", bodyType)) return 0;
    kvf::Polyhedron body;
    body.closed = bodyType == 1;
    if (!AddShell(mesh, -1, body.closed, body)) return 0;
    return WriteSat(path, {&body}) ? 1 : 0;
}

int QDACISMesh::MeshToSAT(const ON_ClassArray<ON_Mesh>& meshes, CString path, int bodyType, int bodies) {
    if (!CheckOption(L"body type", bodyType) || !CheckOption(L"bodies", bodies)) return 0;
    if (meshes.Count() == 0) {
        Fail(L"No mesh to write");
        return 0;
    }
    const bool solid = bodyType == 1;
    std::vector<kvf::Polyhedron> written(bodies == 1 ? 1 : static_cast<size_t>(meshes.Count()));
    for (int i = 0; i < meshes.Count(); ++i) {
        kvf::Polyhedron& body = written[bodies == 1 ? 0 : static_cast<size_t>(i)];
        body.closed = solid;
        if (!AddShell(meshes[i], i, solid, body)) return 0;
    }
    std::vector<const kvf::Polyhedron*> list;
    list.reserve(written.size());
    for (const kvf::Polyhedron& body : written)
        list.push_back(&body);
    return WriteSat(path, list) ? 1 : 0;
}

CString QDACISMesh::GetError() {
    return lastError;
}
