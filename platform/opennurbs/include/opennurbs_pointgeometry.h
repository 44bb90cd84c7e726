#pragma once

#include "opennurbs_object.h"

// A single point as a geometric object.
class ON_CLASS ON_Point : public ON_Geometry {
  public:
    ON_3dPoint point;

    ON_Point() = default;
    explicit ON_Point(const ON_3dPoint& p) : point(p) {}
    operator ON_3dPoint() const { return point; }

    bool IsValid(ON_TextLog* text_log = nullptr) const override { return point.IsValid(); }
    ON::object_type ObjectType() const override { return ON::point_object; }
    ON_UUID ClassId() const override;
    int Dimension() const override { return 3; }
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override;
};
