// Boolean operations on CGAL corefinement. Intersection points are computed
// exactly inside the corefinement and rounded to doubles in the result.
#include "mesh_internal.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>

namespace kvm {

namespace PMP = CGAL::Polygon_mesh_processing;

Status booleanOperation(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                        kvf::Polyhedron& result) {
    // The null solid is the empty set.
    if (a.empty() || b.empty()) {
        const bool keepA = !a.empty() && operation != BooleanOperation::Intersect;
        const bool keepB = !b.empty() && operation == BooleanOperation::Unite;
        result.clear();
        if (keepA || keepB) {
            const kvf::Polyhedron& kept = keepA ? a : b;
            Status status = checkSolid(kept);
            if (status != Status::Ok) return status;
            result = kept;
        }
        return Status::Ok;
    }
    detail::Mesh meshA, meshB, out;
    bool pinchedA = false, pinchedB = false;
    Status status = detail::bodyToMesh(a, meshA, pinchedA);
    if (status == Status::Ok) status = detail::bodyToMesh(b, meshB, pinchedB);
    if (status == Status::Ok && !(volume(a) > 0.0 && volume(b) > 0.0)) status = Status::NoVolume;
    // The corefinement's own test for crossing faces near the cut takes the
    // split fans of a pinched vertex for crossing faces; such operands get
    // the full test, on which the fans share their vertex.
    if (status == Status::Ok && pinchedA) status = checkSolid(a);
    if (status == Status::Ok && pinchedB) status = checkSolid(b);
    if (status != Status::Ok) return status;
    bool done = false;
    try {
        const auto checkNearIntersection =
            CGAL::parameters::throw_on_self_intersection(!pinchedA && !pinchedB);
        switch (operation) {
        case BooleanOperation::Unite:
            done = PMP::corefine_and_compute_union(meshA, meshB, out, checkNearIntersection);
            break;
        case BooleanOperation::Intersect:
            done = PMP::corefine_and_compute_intersection(meshA, meshB, out, checkNearIntersection);
            break;
        case BooleanOperation::Subtract:
            done = PMP::corefine_and_compute_difference(meshA, meshB, out, checkNearIntersection);
            break;
        }
    } catch (const PMP::Corefinement::Self_intersection_exception&) {
        return Status::SelfIntersecting;
    } catch (const std::exception&) {
        return Status::BooleanFailed;
    }
    if (!done) return Status::BooleanFailed;
    detail::meshToBody(out, result);
    return Status::Ok;
}

} // namespace kvm
