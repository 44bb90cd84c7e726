// Boolean operations on CGAL corefinement. Intersection points are computed
// exactly inside the corefinement and rounded to doubles in the result. The
// two operands are converted to meshes side by side.
#include "mesh_internal.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>

#include <tbb/parallel_invoke.h>

namespace kvm {

namespace PMP = CGAL::Polygon_mesh_processing;

Status booleanOperation(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                        kvf::Polyhedron& result) {
    const SolidCheck none;
    return booleanOperation(operation, a, b, result, none, none);
}

Status booleanOperation(BooleanOperation operation, const kvf::Polyhedron& a, const kvf::Polyhedron& b,
                        kvf::Polyhedron& result, const SolidCheck& checkA, const SolidCheck& checkB) {
    // A passed full check covers everything tested here and the
    // corefinement's own test for crossing faces near the cut.
    const bool checkedA = checkA.covers(a), checkedB = checkB.covers(b);
    // The null solid is the empty set.
    if (a.empty() || b.empty()) {
        const bool keepA = !a.empty() && operation != BooleanOperation::Intersect;
        const bool keepB = !b.empty() && operation == BooleanOperation::Unite;
        result.clear();
        if (keepA || keepB) {
            const kvf::Polyhedron& kept = keepA ? a : b;
            if (!(keepA ? checkedA : checkedB)) {
                const Status status = checkSolid(kept);
                if (status != Status::Ok) return status;
            }
            result = kept;
        }
        return Status::Ok;
    }
    detail::Mesh meshA, meshB, out;
    bool pinchedA = false, pinchedB = false;
    Status statusA = Status::Ok, statusB = Status::Ok;
    tbb::parallel_invoke([&] { statusA = detail::bodyToMesh(a, meshA, pinchedA); },
                         [&] { statusB = detail::bodyToMesh(b, meshB, pinchedB); });
    Status status = statusA != Status::Ok ? statusA : statusB;
    if (status == Status::Ok && !((checkedA || volume(a) > 0.0) && (checkedB || volume(b) > 0.0)))
        status = Status::NoVolume;
    // The corefinement's own test for crossing faces near the cut takes the
    // split fans of a pinched vertex for crossing faces, so it is off when
    // either operand is pinched; then each operand not yet checked gets the
    // full test, on which the fans share their vertex.
    const bool pinched = pinchedA || pinchedB;
    if (status == Status::Ok && pinched && !checkedA) status = checkSolid(a);
    if (status == Status::Ok && pinched && !checkedB) status = checkSolid(b);
    if (status != Status::Ok) return status;
    bool done = false;
    try {
        const auto checkNearIntersection =
            CGAL::parameters::throw_on_self_intersection(!pinched && !(checkedA && checkedB));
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
