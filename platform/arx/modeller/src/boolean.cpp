// Boolean operations. The fast road is CGAL's corefinement on the
// inexact-constructions kernel: it computes intersection points exactly and
// rounds them to doubles, so its result is the exact result rounded (the
// exact kernel gives the same triangles and, rounded, the same coordinates,
// only later). What rounding breaks is repaired and the result checked
// before it counts. Where the corefinement refuses (solids touching along an
// edge, in an operand or in the result) or its repaired result still fails,
// Nef polyhedra compute the result exactly.
#include "mesh_cgal.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>

#include <tbb/parallel_invoke.h>

#include <cstring>

namespace kvm {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

// The coordinates of both operands' vertices, to tell which vertices of a
// result are theirs (exact) and which the corefinement rounded.
class CoordinateSet {
  public:
    void add(const std::vector<double>& points) {
        for (size_t i = 0; i < points.size(); i += 3)
            keys_.push_back(key(&points[i]));
    }
    void seal() {
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    }
    bool contains(const double* p) const { return std::binary_search(keys_.begin(), keys_.end(), key(p)); }

  private:
    using Key = std::array<uint64_t, 3>;
    static Key key(const double* p) {
        Key k;
        for (int i = 0; i < 3; ++i) {
            const double value = p[i] + 0.0; // -0.0 counts as 0.0
            std::memcpy(&k[size_t(i)], &value, 8);
        }
        return k;
    }
    std::vector<Key> keys_;
};

// The corefinement's result mesh as rounded triangles.
detail::RoundedTriangles roundedOf(const detail::Mesh& mesh, const CoordinateSet& operands) {
    detail::RoundedTriangles rounded;
    std::vector<uint32_t> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), detail::kNone);
    rounded.points.reserve(3 * mesh.number_of_vertices());
    rounded.triangles.reserve(3 * mesh.number_of_faces());
    for (const detail::Mesh::Face_index f : mesh.faces())
        for (const detail::Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            uint32_t& id = index[v.idx()];
            if (id == detail::kNone) {
                const detail::Kernel::Point_3& p = mesh.point(v);
                id = uint32_t(rounded.points.size() / 3);
                rounded.points.insert(rounded.points.end(), {p.x(), p.y(), p.z()});
                rounded.exact.push_back(operands.contains(&rounded.points[3 * size_t(id)]));
            }
            rounded.triangles.push_back(id);
        }
    return rounded;
}

// The corefinement; BooleanFailed where it refuses.
Status corefine(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                kvf::Polyhedron& result) {
    detail::Mesh meshA, meshB, out;
    bool pinchedA = false, pinchedB = false, nonManifoldA = false, nonManifoldB = false;
    Status statusA = Status::Ok, statusB = Status::Ok;
    tbb::parallel_invoke([&] { statusA = detail::bodyToMesh(a, meshA, pinchedA, nonManifoldA); },
                         [&] { statusB = detail::bodyToMesh(b, meshB, pinchedB, nonManifoldB); });
    if (statusA != Status::Ok) return statusA;
    if (statusB != Status::Ok) return statusB;
    // Two solids of one operand touching along an edge become two coincident
    // edges once split, which the corefinement would take for a crossing.
    if (nonManifoldA || nonManifoldB) return Status::BooleanFailed;
    bool done = false;
    try {
        // The operands passed the full check, which covers the
        // corefinement's own test for crossing faces near the cut.
        const auto unchecked = CGAL::parameters::throw_on_self_intersection(false);
        switch (operation) {
        case BooleanOperation::Unite:
            done = PMP::corefine_and_compute_union(meshA, meshB, out, unchecked);
            break;
        case BooleanOperation::Intersect:
            done = PMP::corefine_and_compute_intersection(meshA, meshB, out, unchecked);
            break;
        case BooleanOperation::Subtract:
            done = PMP::corefine_and_compute_difference(meshA, meshB, out, unchecked);
            break;
        }
    } catch (const std::exception&) {
        return Status::BooleanFailed;
    }
    if (!done) return Status::BooleanFailed;
    CoordinateSet operands;
    operands.add(a.points);
    operands.add(b.points);
    operands.seal();
    const detail::RoundedTriangles rounded = roundedOf(out, operands);
    return detail::repairRounded(rounded, detail::roundingUnit(rounded.points), result);
}

} // namespace

Status booleanOperation(BooleanOperation operation, const Body& a, const Body& b, Body& result) {
    result = Body();
    for (const Body* operand : {&a, &b})
        if (!operand->empty() && !operand->checked())
            if (const Status status = checkSolid(operand->faces()); status != Status::Ok) return status;
    // The null solid is the empty set.
    if (a.empty() || b.empty()) {
        const bool keepA = !a.empty() && operation != BooleanOperation::Intersect;
        const bool keepB = !b.empty() && operation == BooleanOperation::Unite;
        if (keepA || keepB) result = keepA ? a : b;
        detail::BodyAccess::setChecked(result, !result.empty());
        return Status::Ok;
    }
    kvf::Polyhedron faces;
    Status status = corefine(operation, a.faces(), b.faces(), faces);
    if (status != Status::Ok) status = detail::nefBoolean(operation, a.faces(), b.faces(), faces);
    if (status != Status::Ok) return Status::BooleanFailed;
    result = Body(std::move(faces));
    detail::BodyAccess::setChecked(result, !result.empty());
    return Status::Ok;
}

} // namespace kvm
