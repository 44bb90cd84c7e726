// Solids with curved faces as they were made, divided into facets on demand.
#include "kvmodeller/modeller.h"

namespace kvm {

ShapePtr Shape::exact(kvf::Brep brep) {
    auto shape = std::make_shared<Shape>();
    shape->kind_ = Kind::Exact;
    shape->brep_ = std::make_shared<const kvf::Brep>(std::move(brep));
    return shape;
}

ShapePtr Shape::polyhedral(Body body) {
    auto shape = std::make_shared<Shape>();
    shape->kind_ = Kind::Polyhedral;
    shape->body_ = std::move(body);
    return shape;
}

ShapePtr Shape::combined(BooleanOperation operation, ShapePtr a, ShapePtr b) {
    auto shape = std::make_shared<Shape>();
    shape->kind_ = Kind::Combined;
    shape->operation_ = operation;
    shape->a_ = std::move(a);
    shape->b_ = std::move(b);
    return shape;
}

ShapePtr Shape::transformed(const ShapePtr& shape, const double matrix[16]) {
    switch (shape->kind_) {
    case Kind::Exact: {
        // Placements compose exactly: the matrix goes before the body's own.
        kvf::Brep brep = *shape->brep_;
        const double* t = shape->brep_->transform;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                double value = column == 3 ? matrix[4 * row + 3] : 0;
                for (int k = 0; k < 3; ++k)
                    value += matrix[4 * row + k] * t[4 * k + column];
                brep.transform[4 * row + column] = value;
            }
        return exact(std::move(brep));
    }
    case Kind::Polyhedral: {
        Body body = shape->body_;
        if (!body.empty() && transform(body.edit(), matrix) != Status::Ok) return nullptr;
        return polyhedral(std::move(body));
    }
    case Kind::Combined: {
        ShapePtr a = transformed(shape->a_, matrix), b = transformed(shape->b_, matrix);
        if (!a || !b) return nullptr;
        return combined(shape->operation_, std::move(a), std::move(b));
    }
    }
    return nullptr;
}

Status Shape::evaluate(double facetres, Body& out, std::string& why) const {
    switch (kind_) {
    case Kind::Exact: {
        kvf::Polyhedron faces;
        if (const Status status = facet(*brep_, facetres, faces, why); status != Status::Ok) return status;
        out = Body(std::move(faces));
        const Status status = check(out);
        if (status != Status::Ok) {
            why = std::string("its facets are not a valid solid: ") + statusText(status);
            out = Body();
        }
        return status;
    }
    case Kind::Polyhedral:
        out = body_;
        return out.empty() ? Status::Ok : check(out);
    case Kind::Combined: {
        Body a, b;
        if (const Status status = a_->evaluate(facetres, a, why); status != Status::Ok) return status;
        if (const Status status = b_->evaluate(facetres, b, why); status != Status::Ok) return status;
        const Status status = booleanOperation(operation_, a, b, out);
        if (status != Status::Ok) why = statusText(status);
        return status;
    }
    }
    return Status::InvalidData;
}

} // namespace kvm
