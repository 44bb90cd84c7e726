#include "opennurbs.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

bool ON_MeshFace::IsValid(int mesh_vertex_count) const {
    for (int k = 0; k < 4; ++k)
        if (vi[k] < 0 || vi[k] >= mesh_vertex_count) return false;
    return vi[0] != vi[1] && vi[1] != vi[2] && vi[2] != vi[0] &&
           (vi[2] == vi[3] || (vi[0] != vi[3] && vi[1] != vi[3]));
}

// {4ED7D4E4-E947-11d3-BFE5-0010830122F0}: openNURBS's class id of ON_Mesh.
ON_UUID ON_Mesh::ClassId() const {
    return ON_UUID{0x4ED7D4E4u, 0xE947u, 0x11d3u, {0xBF, 0xE5, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0}};
}

ON_Mesh::ON_Mesh() = default;

ON_Mesh::ON_Mesh(int initial_face_array_capacity, int initial_vertex_array_capacity, bool has_vertex_normals,
                 bool has_texture_coordinates)
    : m_V(initial_vertex_array_capacity), m_F(initial_face_array_capacity),
      m_N(has_vertex_normals ? initial_vertex_array_capacity : 0),
      m_T(has_texture_coordinates ? initial_vertex_array_capacity : 0) {}

ON_Mesh::ON_Mesh(const ON_Mesh& src)
    : ON_Geometry(src), m_V(src.m_V), m_dV(src.m_dV), m_F(src.m_F), m_N(src.m_N), m_T(src.m_T), m_C(src.m_C) {
}

ON_Mesh& ON_Mesh::operator=(const ON_Mesh& src) {
    if (this != &src) {
        ON_Geometry::operator=(src);
        m_V = src.m_V;
        m_dV = src.m_dV;
        m_F = src.m_F;
        m_N = src.m_N;
        m_T = src.m_T;
        m_C = src.m_C;
        DestroyTopology();
    }
    return *this;
}

ON_Mesh::ON_Mesh(ON_Mesh&& src) noexcept
    : ON_Geometry(src), m_V(std::move(src.m_V)), m_dV(std::move(src.m_dV)), m_F(std::move(src.m_F)),
      m_N(std::move(src.m_N)), m_T(std::move(src.m_T)), m_C(std::move(src.m_C)) {
    src.DestroyTopology();
}

ON_Mesh& ON_Mesh::operator=(ON_Mesh&& src) noexcept {
    if (this != &src) {
        ON_Geometry::operator=(src);
        m_V = std::move(src.m_V);
        m_dV = std::move(src.m_dV);
        m_F = std::move(src.m_F);
        m_N = std::move(src.m_N);
        m_T = std::move(src.m_T);
        m_C = std::move(src.m_C);
        DestroyTopology();
        src.DestroyTopology();
    }
    return *this;
}

ON_Mesh::~ON_Mesh() = default;

void ON_Mesh::Destroy() {
    m_V.Destroy();
    m_dV.Destroy();
    m_F.Destroy();
    m_N.Destroy();
    m_T.Destroy();
    m_C.Destroy();
    DestroyTopology();
}

void ON_Mesh::DestroyTopology() {
    m_top.reset();
}

const ON_MeshTopology& ON_Mesh::Topology() const {
    if (!m_top) {
        auto top = std::make_unique<ON_MeshTopology>();
        top->Create(*this);
        m_top = std::move(top);
    }
    return *m_top;
}

int ON_Mesh::TriangleCount() const {
    int n = 0;
    for (int i = 0; i < m_F.Count(); ++i)
        n += m_F[i].vi[2] == m_F[i].vi[3];
    return n;
}

int ON_Mesh::QuadCount() const {
    return m_F.Count() - TriangleCount();
}

bool ON_Mesh::HasDoublePrecisionVertices() const {
    const int count = m_V.Count();
    return count > 0 && m_dV.Count() == count;
}

bool ON_Mesh::HasSynchronizedDoubleAndSinglePrecisionVertices() const {
    if (!HasDoublePrecisionVertices()) return false;
    const int count = m_V.Count();
    const ON_3fPoint* F = m_V.Array();
    const ON_3dPoint* D = m_dV.Array();
    for (int i = 0; i < count; ++i)
        if (ON_3fPoint(D[i]) != F[i]) return false;
    return true;
}

const ON_3dPoint* ON_Mesh::SynchronizedDoubles() const {
    return HasSynchronizedDoubleAndSinglePrecisionVertices() ? m_dV.Array() : nullptr;
}

void ON_Mesh::UpdateSinglePrecisionVertices() {
    const int count = m_dV.Count();
    m_V.SetCount(count);
    for (int i = 0; i < count; ++i)
        m_V[i] = ON_3fPoint(m_dV[i]);
    DestroyTopology();
}

void ON_Mesh::UpdateDoublePrecisionVertices() {
    const int count = m_V.Count();
    const bool keep_agreeing = m_dV.Count() == count;
    m_dV.SetCount(count);
    for (int i = 0; i < count; ++i)
        if (!keep_agreeing || ON_3fPoint(m_dV[i]) != m_V[i]) m_dV[i] = ON_3dPoint(m_V[i]);
    DestroyTopology();
}

void ON_Mesh::DestroyDoublePrecisionVertices() {
    m_dV.Destroy();
    DestroyTopology();
}

ON_3dPoint ON_Mesh::Vertex(int vertex_index) const {
    const int count = m_V.Count();
    if (vertex_index < 0 || vertex_index >= count) return ON_3dPoint::UnsetPoint;
    const ON_3fPoint& f = m_V[vertex_index];
    if (m_dV.Count() == count && ON_3fPoint(m_dV[vertex_index]) == f) return m_dV[vertex_index];
    return ON_3dPoint(f);
}

namespace {

// openNURBS's rule: each array that has one entry per vertex takes the new
// one; an array out of step with the vertices is left as it is.
template <class Point> bool SetOrAppend(ON_SimpleArray<Point>& a, int vertex_count, int i, const Point& p) {
    if (a.Count() != vertex_count) return false;
    if (i == vertex_count)
        a.Append(p);
    else
        a[i] = p;
    return true;
}

} // namespace

bool ON_Mesh::SetVertex(int vertex_index, const ON_3dPoint& vertex_location) {
    const int count = m_V.Count();
    if (vertex_index < 0 || vertex_index > count) return false;
    SetOrAppend(m_dV, count, vertex_index, vertex_location);
    SetOrAppend(m_V, count, vertex_index, ON_3fPoint(vertex_location));
    DestroyTopology();
    return true;
}

bool ON_Mesh::SetVertex(int vertex_index, const ON_3fPoint& vertex_location) {
    const int count = m_V.Count();
    if (vertex_index < 0 || vertex_index > count) return false;
    SetOrAppend(m_dV, count, vertex_index, ON_3dPoint(vertex_location));
    SetOrAppend(m_V, count, vertex_index, vertex_location);
    DestroyTopology();
    return true;
}

bool ON_Mesh::SetTriangle(int face_index, int a, int b, int c) {
    return SetQuad(face_index, a, b, c, c);
}

bool ON_Mesh::SetQuad(int face_index, int a, int b, int c, int d) {
    const int count = m_F.Count();
    if (face_index < 0 || face_index > count) return false;
    const ON_MeshFace f{{a, b, c, d}};
    if (face_index == count)
        m_F.Append(f);
    else
        m_F[face_index] = f;
    DestroyTopology();
    return f.IsValid(m_V.Count());
}

int ON_Mesh::CullDegenerateFaces() {
    const int fcount = m_F.Count();
    const int vcount = m_V.Count();
    if (fcount <= 0) return 0;
    const ON_3fPoint* V = m_V.Array();
    const ON_3dPoint* D = SynchronizedDoubles();
    // Corners are the same place when their coordinates are equal; only the
    // corners of one face are ever compared, so no vertex map is needed. Far
    // from the origin distinct doubles can round to one float, so the doubles
    // decide where the mesh has them.
    auto same = [V, D](int a, int b) { return a == b || (D ? D[a] == D[b] : V[a] == V[b]); };

    int changed = 0;
    int out = 0;
    for (int fi = 0; fi < fcount; ++fi) {
        const ON_MeshFace f = m_F[fi];
        bool in_range = true;
        for (int k = 0; k < 4; ++k)
            in_range = in_range && f.vi[k] >= 0 && f.vi[k] < vcount;
        if (!in_range) {
            ++changed;
            continue;
        }
        // Walk the corners, dropping a corner at the place of the one before it
        // (cyclically); what is left must be 3 or 4 distinct places.
        const int corner_count = f.IsTriangle() ? 3 : 4;
        int kept[4];
        int kept_count = 0;
        for (int k = 0; k < corner_count; ++k) {
            if (kept_count > 0 && same(f.vi[k], kept[kept_count - 1])) continue;
            kept[kept_count++] = f.vi[k];
        }
        while (kept_count > 1 && same(kept[kept_count - 1], kept[0]))
            --kept_count;
        bool distinct = kept_count >= 3;
        if (distinct && kept_count == 4) distinct = !same(kept[0], kept[2]) && !same(kept[1], kept[3]);
        if (!distinct) {
            ++changed;
            continue;
        }
        ON_MeshFace g;
        g.vi[0] = kept[0];
        g.vi[1] = kept[1];
        g.vi[2] = kept[2];
        g.vi[3] = kept_count == 4 ? kept[3] : kept[2];
        if (kept_count != corner_count) ++changed;
        m_F[out++] = g;
    }
    if (changed > 0) {
        m_F.SetCount(out);
        DestroyTopology();
    }
    return changed;
}

int ON_Mesh::CullUnusedVertices() {
    CullDegenerateFaces();
    const int vcount = m_V.Count();
    const int fcount = m_F.Count();
    std::vector<int> new_index(static_cast<std::size_t>(vcount), -1);
    for (int fi = 0; fi < fcount; ++fi) {
        const ON_MeshFace& f = m_F[fi];
        for (int k = 0; k < 4; ++k)
            new_index[f.vi[k]] = 0;
    }
    int used = 0;
    for (int i = 0; i < vcount; ++i)
        if (new_index[i] == 0) new_index[i] = used++;
    const int removed = vcount - used;
    if (removed == 0) return 0;

    const bool has_d = m_dV.Count() == vcount;
    const bool has_n = m_N.Count() == vcount;
    const bool has_t = m_T.Count() == vcount;
    const bool has_c = m_C.Count() == vcount;
    for (int i = 0; i < vcount; ++i) {
        const int j = new_index[i];
        if (j < 0) continue;
        m_V[j] = m_V[i];
        if (has_d) m_dV[j] = m_dV[i];
        if (has_n) m_N[j] = m_N[i];
        if (has_t) m_T[j] = m_T[i];
        if (has_c) m_C[j] = m_C[i];
    }
    m_V.SetCount(used);
    // Doubles out of step with the vertices cannot be renumbered with them.
    if (has_d)
        m_dV.SetCount(used);
    else
        m_dV.Destroy();
    if (has_n) m_N.SetCount(used);
    if (has_t) m_T.SetCount(used);
    if (has_c) m_C.SetCount(used);
    for (int fi = 0; fi < fcount; ++fi) {
        ON_MeshFace& f = m_F[fi];
        for (int k = 0; k < 4; ++k)
            f.vi[k] = new_index[f.vi[k]];
    }
    DestroyTopology();
    return removed;
}

bool ON_Mesh::Compact() {
    CullUnusedVertices();
    m_V.Shrink();
    m_dV.Shrink();
    m_F.Shrink();
    m_N.Shrink();
    m_T.Shrink();
    m_C.Shrink();
    return true;
}

bool ON_Mesh::IsValid(ON_TextLog* text_log) const {
    const int fcount = m_F.Count();
    const int vcount = m_V.Count();
    if (fcount < 1) {
        if (text_log) text_log->Print("ON_Mesh.m_F.Count() < 1 (should be at least 1).\n");
        return false;
    }
    if (vcount < 3) {
        if (text_log) text_log->Print("ON_Mesh.m_V.Count() < 3 (should be at least 3).\n");
        return false;
    }
    const struct {
        const char* name;
        int count;
    } per_vertex[] = {{"m_dV", m_dV.Count()}, {"m_N", m_N.Count()}, {"m_T", m_T.Count()}};
    for (const auto& array : per_vertex) {
        if (array.count > 0 && array.count != vcount) {
            if (text_log)
                text_log->Print("ON_Mesh.%s.Count() = %d (should be 0 or %d=vertex_count).\n", array.name,
                                array.count, vcount);
            return false;
        }
    }
    const bool doubles = m_dV.Count() == vcount;
    for (int vi = 0; vi < vcount; ++vi) {
        if (!m_V[vi].IsValid()) {
            if (text_log) text_log->Print("ON_Mesh.m_V[%d] is not valid.\n", vi);
            return false;
        }
        if (doubles && !m_dV[vi].IsValid()) {
            if (text_log) text_log->Print("ON_Mesh.m_dV[%d] is not valid.\n", vi);
            return false;
        }
    }
    if (doubles && !HasSynchronizedDoubleAndSinglePrecisionVertices()) {
        if (text_log) text_log->Print("ON_Mesh.m_dV[] and m_V[] are not synchronized.\n");
        return false;
    }
    const ON_3fPoint* V = m_V.Array();
    const ON_3dPoint* D = doubles ? m_dV.Array() : nullptr;
    auto apart = [V, D](int a, int b) { return D ? D[a] != D[b] : V[a] != V[b]; };
    for (int fi = 0; fi < fcount; ++fi) {
        const ON_MeshFace& f = m_F[fi];
        if (!f.IsValid(vcount)) {
            if (text_log) text_log->Print("ON_Mesh.m_F[%d].vi[] has invalid vertex indices.\n", fi);
            return false;
        }
        const int* vi = f.vi;
        bool distinct = apart(vi[0], vi[1]) && apart(vi[1], vi[2]) && apart(vi[2], vi[0]);
        if (f.IsQuad())
            distinct = distinct && apart(vi[0], vi[3]) && apart(vi[1], vi[3]) && apart(vi[2], vi[3]);
        if (!distinct) {
            if (text_log)
                text_log->Print("ON_Mesh.m_F[%d] has degenerate %s precision vertex locations.\n", fi,
                                D ? "double" : "float");
            return false;
        }
    }
    return true;
}

namespace {

// openNURBS's ON_BeyondSinglePrecision: a box wholly this far from the origin
// on an axis, or reaching this far out, is where single-precision coordinates
// no longer serve. The thresholds are openNURBS's (powers of two).
bool BeyondSinglePrecision(const ON_BoundingBox& box) {
    if (!box.IsValid()) return false;
    const double too_far = 131072.0;
    const double too_big = 1048576.0;
    for (int k = 0; k < 3; ++k) {
        if (box.m_min[k] >= too_far || box.m_max[k] <= -too_far) return true;
        if (box.m_min[k] <= -too_big || box.m_max[k] >= too_big) return true;
    }
    return false;
}

} // namespace

template <class Move> void ON_Mesh::MoveVertices(Move move) {
    const int vcount = m_V.Count();
    bool doubles = m_dV.Count() == vcount;
    if (!doubles) {
        const ON_BoundingBox box = BoundingBox();
        ON_BoundingBox moved;
        for (int corner = 0; corner < 8 && box.IsValid(); ++corner)
            moved.Set(move(ON_3dPoint(corner & 1 ? box.m_max.x : box.m_min.x,
                                      corner & 2 ? box.m_max.y : box.m_min.y,
                                      corner & 4 ? box.m_max.z : box.m_min.z)),
                      corner > 0);
        if (BeyondSinglePrecision(box) || BeyondSinglePrecision(moved)) {
            UpdateDoublePrecisionVertices();
            doubles = true;
        } else {
            m_dV.Destroy();
        }
    }
    // In step, the moved doubles are the best source of the floats; out of
    // step, each array keeps its own values, moved.
    const bool synchronized = doubles && HasSynchronizedDoubleAndSinglePrecisionVertices();
    if (doubles)
        for (int i = 0; i < vcount; ++i)
            m_dV[i] = move(m_dV[i]);
    if (synchronized)
        UpdateSinglePrecisionVertices();
    else
        for (int i = 0; i < vcount; ++i)
            m_V[i] = ON_3fPoint(move(ON_3dPoint(m_V[i])));
    DestroyTopology();
}

bool ON_Mesh::Transform(const ON_Xform& xform) {
    MoveVertices([&xform](const ON_3dPoint& p) { return xform * p; });
    const int vcount = m_V.Count();
    if (HasVertexNormals()) {
        // Normals go through the inverse transpose of the linear part; the
        // cofactor matrix is that up to a scale, which unitizing removes.
        const auto& m = xform.m_xform;
        const double c[3][3] = {{m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
                                 m[1][0] * m[2][1] - m[1][1] * m[2][0]},
                                {m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
                                 m[0][1] * m[2][0] - m[0][0] * m[2][1]},
                                {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
                                 m[0][0] * m[1][1] - m[0][1] * m[1][0]}};
        for (int i = 0; i < vcount; ++i) {
            const ON_3fVector& n = m_N[i];
            ON_3dVector t(c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z,
                          c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
                          c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z);
            if (t.Unitize()) m_N[i] = ON_3fVector(t);
        }
    }
    return true;
}

bool ON_Mesh::Translate(const ON_3dVector& delta) {
    if (!delta.IsValid()) return false;
    MoveVertices(
        [&delta](const ON_3dPoint& p) { return ON_3dPoint(p.x + delta.x, p.y + delta.y, p.z + delta.z); });
    return true;
}

ON_BoundingBox ON_Mesh::BoundingBox() const {
    const int vcount = m_V.Count();
    ON_BoundingBox box;
    if (vcount == 0) return box;
    if (const ON_3dPoint* D = SynchronizedDoubles()) {
        for (int i = 0; i < vcount; ++i)
            box.Set(D[i], i > 0);
        return box;
    }
    float lo[3] = {m_V[0].x, m_V[0].y, m_V[0].z};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < vcount; ++i) {
        const ON_3fPoint& p = m_V[i];
        for (int k = 0; k < 3; ++k) {
            lo[k] = p[k] < lo[k] ? p[k] : lo[k];
            hi[k] = p[k] > hi[k] ? p[k] : hi[k];
        }
    }
    return ON_BoundingBox(ON_3dPoint(lo[0], lo[1], lo[2]), ON_3dPoint(hi[0], hi[1], hi[2]));
}
