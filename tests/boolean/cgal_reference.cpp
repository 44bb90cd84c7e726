#include "cgal_reference.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <limits>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

Mesh SurfaceOf(const ON_Mesh& source) {
    Mesh mesh;
    std::vector<Mesh::Vertex_index> v;
    v.reserve(source.VertexCount());
    for (int i = 0; i < source.VertexCount(); ++i) {
        const ON_3fPoint& p = source.m_V[i];
        v.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    }
    for (int j = 0; j < source.FaceCount(); ++j) {
        const ON_MeshFace& f = source.m_F[j];
        mesh.add_face(v[f.vi[0]], v[f.vi[1]], v[f.vi[2]]);
        if (f.vi[2] != f.vi[3]) mesh.add_face(v[f.vi[0]], v[f.vi[2]], v[f.vi[3]]);
    }
    return mesh;
}

} // namespace

double CgalBooleanVolume(const ON_Mesh& a, const ON_Mesh& b, int operation) {
    Mesh first = SurfaceOf(a);
    Mesh second = SurfaceOf(b);
    Mesh result;
    bool ok = false;
    if (operation == 0) ok = PMP::corefine_and_compute_union(first, second, result);
    if (operation == 1) ok = PMP::corefine_and_compute_intersection(first, second, result);
    if (operation == 2) ok = PMP::corefine_and_compute_difference(first, second, result);
    if (!ok) return std::numeric_limits<double>::quiet_NaN();
    return result.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(result));
}
