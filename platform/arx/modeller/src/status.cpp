#include "kvmodeller/modeller.h"

namespace kvm {

const char* statusText(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Empty:
        return "the solid is empty";
    case Status::InvalidData:
        return "invalid body data (vertex index, loop size or coordinate)";
    case Status::DegenerateFace:
        return "a face cannot be triangulated in its plane";
    case Status::ZeroLengthEdge:
        return "an edge has zero length";
    case Status::ZeroAreaFace:
        return "a face has no area";
    case Status::NotClosed:
        return "the shell is not closed";
    case Status::InconsistentOrientation:
        return "faces are not consistently oriented";
    case Status::NonManifoldEdge:
        return "more faces meet at an edge than solids touching there can have";
    case Status::NoVolume:
        return "the shell does not bound a positive volume";
    case Status::SelfIntersecting:
        return "faces intersect each other";
    case Status::BooleanFailed:
        return "no valid result could be computed";
    case Status::InvalidTransform:
        return "the transformation is singular or not affine";
    case Status::WriteFailed:
        return "the file could not be written";
    }
    return "unknown status";
}

} // namespace kvm
