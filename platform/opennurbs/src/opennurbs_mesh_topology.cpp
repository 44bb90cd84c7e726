#include "opennurbs.h"
#include "mesh_vertex_map.h"

#include <cstring>
#include <vector>

namespace {

// The bits of a coordinate, with -0.0 and 0.0 made one.
std::uint64_t LocationKey(float f) {
    if (f == 0.0f) f = 0.0f;
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::uint64_t LocationKey(double d) {
    if (d == 0.0) d = 0.0;
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

std::uint64_t HashLocation(const std::uint64_t key[3]) {
    std::uint64_t h = key[0] * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + key[1] * 0xC2B2AE3D27D4EB4Full;
    h ^= (h >> 31) + key[2] * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);
}

template <class Point> int LocationMap(const Point* V, int vertex_count, int* map) {
    if (vertex_count <= 0) return 0;
    // Slots hold the first vertex of each location (4 bytes a slot keeps the
    // table small enough to stay cheap to touch for millions of vertices).
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(vertex_count))
        size <<= 1;
    const std::size_t mask = size - 1;
    std::vector<int> slots(size, -1);
    int group_count = 0;
    for (int i = 0; i < vertex_count; ++i) {
        const std::uint64_t key[3] = {LocationKey(V[i].x), LocationKey(V[i].y), LocationKey(V[i].z)};
        std::size_t s = HashLocation(key) & mask;
        for (;;) {
            const int first = slots[s];
            if (first < 0) {
                slots[s] = i;
                map[i] = group_count++;
                break;
            }
            if (LocationKey(V[first].x) == key[0] && LocationKey(V[first].y) == key[1] &&
                LocationKey(V[first].z) == key[2]) {
                map[i] = map[first];
                break;
            }
            s = (s + 1) & mask;
        }
    }
    return group_count;
}

} // namespace

int ON_MeshVertexLocationMap(const ON_3fPoint* V, int vertex_count, int* map) {
    return LocationMap(V, vertex_count, map);
}

int ON_MeshVertexLocationMap(const ON_3dPoint* V, int vertex_count, int* map) {
    return LocationMap(V, vertex_count, map);
}

void ON_MeshTopology::Destroy() {
    m_mesh = nullptr;
    m_topv_map.Destroy();
    m_topv.Destroy();
    m_tope.Destroy();
    m_topf.Destroy();
    m_vi_storage.Destroy();
    m_topei_storage.Destroy();
    m_topfi_storage.Destroy();
}

ON_3fPoint ON_MeshTopology::TopVertexPoint(int topv_index) const {
    const ON_MeshTopologyVertex* v = m_topv.At(topv_index);
    if (!m_mesh || !v || v->m_v_count < 1) return ON_3fPoint(ON_UNSET_FLOAT, ON_UNSET_FLOAT, ON_UNSET_FLOAT);
    return m_mesh->m_V[v->m_vi[0]];
}

int ON_MeshTopology::TopEdge(int topv0, int topv1) const {
    const ON_MeshTopologyVertex* v = m_topv.At(topv0);
    if (!v || topv0 == topv1) return -1;
    for (int i = 0; i < v->m_tope_count; ++i) {
        const ON_MeshTopologyEdge& e = m_tope[v->m_topei[i]];
        if ((e.m_topvi[0] == topv0 && e.m_topvi[1] == topv1) ||
            (e.m_topvi[0] == topv1 && e.m_topvi[1] == topv0))
            return v->m_topei[i];
    }
    return -1;
}

// Built in linear passes over flat arrays: vertices grouped by a hash of their
// location, edges by a counting sort on their lower vertex, and every list
// (vertices of a location, edges of a vertex, faces of an edge) stored as a
// slice of one shared array.
bool ON_MeshTopology::Create(const ON_Mesh& mesh) {
    Destroy();
    m_mesh = &mesh;
    const int vcount = mesh.m_V.Count();
    const int fcount = mesh.m_F.Count();
    if (vcount <= 0) return false;

    m_topv_map.SetCount(vcount);
    // Vertices far apart in double precision may round to one float: where
    // the mesh has its doubles in step, they decide what is one location.
    const int topv_count = mesh.HasSynchronizedDoubleAndSinglePrecisionVertices()
                               ? ON_MeshVertexLocationMap(mesh.m_dV.Array(), vcount, m_topv_map.Array())
                               : ON_MeshVertexLocationMap(mesh.m_V.Array(), vcount, m_topv_map.Array());

    // Mesh vertices of each location, ascending.
    std::vector<int> start(static_cast<std::size_t>(topv_count) + 1, 0);
    for (int i = 0; i < vcount; ++i)
        ++start[m_topv_map[i] + 1];
    for (int t = 0; t < topv_count; ++t)
        start[t + 1] += start[t];
    m_vi_storage.SetCount(vcount);
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int i = 0; i < vcount; ++i)
            m_vi_storage[fill[m_topv_map[i]]++] = i;
    }

    // Half-edges of usable faces, bucketed by their lower topological vertex.
    std::vector<int> face_ok(static_cast<std::size_t>(fcount), 0);
    int half_count = 0;
    for (int fi = 0; fi < fcount; ++fi) {
        const ON_MeshFace& f = mesh.m_F[fi];
        bool ok = true;
        for (int k = 0; k < 4; ++k)
            ok = ok && f.vi[k] >= 0 && f.vi[k] < vcount;
        face_ok[fi] = ok;
        if (ok) half_count += f.IsTriangle() ? 3 : 4;
    }
    std::vector<int> lo_start(static_cast<std::size_t>(topv_count) + 1, 0);
    auto corner_topv = [&](const ON_MeshFace& f, int k) { return m_topv_map[f.vi[k]]; };
    auto for_each_side = [&](auto&& visit) {
        for (int fi = 0; fi < fcount; ++fi) {
            if (!face_ok[fi]) continue;
            const ON_MeshFace& f = mesh.m_F[fi];
            const int n = f.IsTriangle() ? 3 : 4;
            for (int k = 0; k < n; ++k)
                visit(fi, k, corner_topv(f, k), corner_topv(f, (k + 1) % n));
        }
    };
    for_each_side([&](int, int, int a, int b) { ++lo_start[(a < b ? a : b) + 1]; });
    for (int t = 0; t < topv_count; ++t)
        lo_start[t + 1] += lo_start[t];
    std::vector<int> half(static_cast<std::size_t>(half_count)); // fi * 4 + k
    {
        std::vector<int> fill(lo_start.begin(), lo_start.end() - 1);
        for_each_side([&](int fi, int k, int a, int b) { half[fill[a < b ? a : b]++] = fi * 4 + k; });
    }

    // One edge per distinct (lower, upper) pair; marker[upper] remembers the
    // edge made for it while its lower vertex's bucket is being scanned.
    m_topf.SetCount(fcount);
    for (int fi = 0; fi < fcount; ++fi) {
        ON_MeshTopologyFace& tf = m_topf[fi];
        for (int k = 0; k < 4; ++k)
            tf.m_topei[k] = -1, tf.m_reve[k] = 0;
    }
    std::vector<int> marker(static_cast<std::size_t>(topv_count), -1);
    m_tope.Reserve(half_count / 2 + 1);
    for (int lo = 0; lo < topv_count; ++lo) {
        for (int h = lo_start[lo]; h < lo_start[lo + 1]; ++h) {
            const int fi = half[h] / 4, k = half[h] % 4;
            const ON_MeshFace& f = mesh.m_F[fi];
            const int n = f.IsTriangle() ? 3 : 4;
            const int a = corner_topv(f, k), b = corner_topv(f, (k + 1) % n);
            const int hi = a < b ? b : a;
            if (marker[hi] < 0 || m_tope[marker[hi]].m_topvi[0] != lo) {
                ON_MeshTopologyEdge& e = m_tope.AppendNew();
                e.m_topvi[0] = lo;
                e.m_topvi[1] = hi;
                marker[hi] = m_tope.Count() - 1;
            }
            const int ei = marker[hi];
            m_tope[ei].m_topf_count++;
            m_topf[fi].m_topei[k] = ei;
            m_topf[fi].m_reve[k] = (a != lo) ? 1 : 0;
        }
    }
    for (int fi = 0; fi < fcount; ++fi)
        if (face_ok[fi] && mesh.m_F[fi].IsTriangle()) {
            m_topf[fi].m_topei[3] = m_topf[fi].m_topei[2];
            m_topf[fi].m_reve[3] = m_topf[fi].m_reve[2];
        }

    // Faces of each edge, in face order.
    const int ecount = m_tope.Count();
    std::vector<int> estart(static_cast<std::size_t>(ecount) + 1, 0);
    for (int e = 0; e < ecount; ++e)
        estart[e + 1] = estart[e] + m_tope[e].m_topf_count;
    m_topfi_storage.SetCount(half_count);
    {
        std::vector<int> fill(estart.begin(), estart.end() - 1);
        for (int fi = 0; fi < fcount; ++fi) {
            if (!face_ok[fi]) continue;
            const int n = mesh.m_F[fi].IsTriangle() ? 3 : 4;
            for (int k = 0; k < n; ++k)
                m_topfi_storage[fill[m_topf[fi].m_topei[k]]++] = fi;
        }
    }
    // Edges of each topological vertex.
    std::vector<int> vstart(static_cast<std::size_t>(topv_count) + 1, 0);
    for (int e = 0; e < ecount; ++e)
        ++vstart[m_tope[e].m_topvi[0] + 1], ++vstart[m_tope[e].m_topvi[1] + 1];
    for (int t = 0; t < topv_count; ++t)
        vstart[t + 1] += vstart[t];
    m_topei_storage.SetCount(2 * ecount);
    {
        std::vector<int> fill(vstart.begin(), vstart.end() - 1);
        for (int e = 0; e < ecount; ++e) {
            m_topei_storage[fill[m_tope[e].m_topvi[0]]++] = e;
            m_topei_storage[fill[m_tope[e].m_topvi[1]]++] = e;
        }
    }

    // Point into the shared arrays only now that none of them grows any more.
    for (int e = 0; e < ecount; ++e)
        m_tope[e].m_topfi = m_topfi_storage.Array() + estart[e];
    m_topv.SetCount(topv_count);
    for (int t = 0; t < topv_count; ++t) {
        ON_MeshTopologyVertex& v = m_topv[t];
        v.m_v_count = start[t + 1] - start[t];
        v.m_vi = m_vi_storage.Array() + start[t];
        v.m_tope_count = vstart[t + 1] - vstart[t];
        v.m_topei = m_topei_storage.Array() + vstart[t];
    }
    return true;
}
