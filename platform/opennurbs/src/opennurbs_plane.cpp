// Lines and planes.
#include "opennurbs.h"

#include <cmath>

bool ON_Line::Create(const ON_3dPoint& from_pt, const ON_3dPoint& to_pt) {
    from = from_pt;
    to = to_pt;
    // Stores both points even when they are invalid; the result tells whether they form a line.
    return IsValid();
}

bool ON_Line::IsValid() const {
    return from.IsValid() && to.IsValid() && from != to;
}

ON_3dVector ON_Line::Tangent() const {
    ON_3dVector d = Direction();
    // Gives the zero vector when from equals to.
    return d.Unitize() ? d : ON_3dVector::ZeroVector;
}

ON_3dPoint ON_Line::PointAt(double t) const {
    // Each end exact at 0 and 1.
    const double s = 1.0 - t;
    // A t outside [0, 1] extends the line past its ends.
    return ON_3dPoint(s * from.x + t * to.x, s * from.y + t * to.y, s * from.z + t * to.z);
}

const ON_Plane ON_Plane::World_xy;

ON_Plane::ON_Plane() : origin(0, 0, 0), xaxis(1, 0, 0), yaxis(0, 1, 0), zaxis(0, 0, 1) {}

ON_Plane::ON_Plane(const ON_3dPoint& o, const ON_3dVector& normal) {
    CreateFromNormal(o, normal);
}

ON_Plane::ON_Plane(const ON_3dPoint& o, const ON_3dVector& x_dir, const ON_3dVector& y_dir) {
    CreateFromFrame(o, x_dir, y_dir);
}

bool ON_Plane::CreateFromNormal(const ON_3dPoint& o, const ON_3dVector& normal) {
    origin = o;
    zaxis = normal;
    // Only the unitizing of the normal decides the result. x comes from PerpendicularTo, and y =
    // ON_CrossProduct(z, x) keeps the frame right-handed: normal (0, 0, 1) gives x = (1, 0, 0) and
    // y = (0, 1, 0).
    const bool ok = zaxis.Unitize();
    xaxis.PerpendicularTo(zaxis);
    xaxis.Unitize();
    yaxis = ON_CrossProduct(zaxis, xaxis);
    yaxis.Unitize();
    return ok;
}

bool ON_Plane::CreateFromFrame(const ON_3dPoint& o, const ON_3dVector& x_dir, const ON_3dVector& y_dir) {
    origin = o;
    xaxis = x_dir;
    bool ok = xaxis.Unitize();
    // y loses its component along x, so the frame stays orthogonal for inputs that are not
    // perpendicular.
    yaxis = y_dir - xaxis * (y_dir * xaxis);
    // Unitize comes before && so it always runs; ok collects every failure.
    ok = yaxis.Unitize() && ok;
    zaxis = ON_CrossProduct(xaxis, yaxis);
    ok = zaxis.Unitize() && ok;
    return ok && IsValid();
}

bool ON_Plane::IsValid() const {
    if (!origin.IsValid() || !xaxis.IsValid() || !yaxis.IsValid() || !zaxis.IsValid()) return false;
    // Unit, orthogonal and right-handed to about single precision, as the
    // toolkit demands of a frame.
    const double tol = 1.0e-8;
    for (const ON_3dVector* axis : {&xaxis, &yaxis, &zaxis})
        if (std::fabs(axis->Length() - 1.0) > tol) return false;
    if (std::fabs(xaxis * yaxis) > tol || std::fabs(yaxis * zaxis) > tol || std::fabs(zaxis * xaxis) > tol)
        return false;
    // A left-handed frame gives -1 here and fails.
    return ON_CrossProduct(xaxis, yaxis) * zaxis > 1.0 - tol;
}

ON_3dPoint ON_Plane::PointAt(double s, double t) const {
    return origin + xaxis * s + yaxis * t;
}

bool ON_Plane::ClosestPointTo(const ON_3dPoint& point, double* s, double* t) const {
    const ON_3dVector v = point - origin;
    if (s) *s = v * xaxis;
    if (t) *t = v * yaxis;
    return IsValid();
}

double ON_Plane::DistanceTo(const ON_3dPoint& point) const {
    // Signed: positive on the side zaxis points to.
    return (point - origin) * zaxis;
}
