// Line, arc, polyline and composite curves, and points as objects.
#include "opennurbs.h"

#include <algorithm>
#include <cmath>

namespace {

// Data4 is copied byte by byte from the 8-byte array.
ON_UUID Uuid(ON__UINT32 data1, ON__UINT16 data2, ON__UINT16 data3, const unsigned char (&data4)[8]) {
    ON_UUID id{data1, data2, data3, {}};
    std::copy(data4, data4 + 8, id.Data4);
    return id;
}

// Shared trailing bytes of the line, polyline and composite class ids.
const unsigned char kOpenNurbsTail[8] = {0xBF, 0xE5, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0};

// Copies only the first dim coordinates; dim must be at most 3.
void Put(double* v, int dim, const ON_3dPoint& p) {
    for (int k = 0; k < dim; ++k)
        v[k] = p[k];
}

void Put(double* v, int dim, const ON_3dVector& d) {
    for (int k = 0; k < dim; ++k)
        v[k] = d[k];
}

// A transformation that keeps circles circles: linear part a rotation times
// one positive scale, no perspective. Returns the scale, 0 otherwise.
double SimilarityScale(const ON_Xform& xform) {
    // A bottom row other than 0 0 0 1 is a perspective or projective map.
    if (xform[3][0] != 0.0 || xform[3][1] != 0.0 || xform[3][2] != 0.0 || xform[3][3] != 1.0) return 0.0;
    ON_3dVector column[3];
    for (int c = 0; c < 3; ++c)
        column[c] = ON_3dVector(xform[0][c], xform[1][c], xform[2][c]);
    // The first column's length is the candidate scale; zero or NaN fails the next test.
    const double scale = column[0].Length();
    const double tol = 1.0e-10 * std::max(scale, 1.0);
    if (!(scale > 0.0)) return 0.0;
    for (int c = 0; c < 3; ++c) {
        // Each column must have the scale's length and be square to the next in cyclic order,
        // which covers all three pairs. Rotation times 2 gives 2; diag(2,3,1) fails on the second
        // column and gives 0.
        if (std::fabs(column[c].Length() - scale) > tol) return 0.0;
        if (std::fabs(column[c] * column[(c + 1) % 3]) > tol * scale) return 0.0;
    }
    return scale;
}

} // namespace

// Lines

// {4ED7D4DB-E947-11d3-BFE5-0010830122F0}
ON_UUID ON_LineCurve::ClassId() const {
    return Uuid(0x4ED7D4DBu, 0xE947u, 0x11d3u, kOpenNurbsTail);
}

ON_LineCurve::ON_LineCurve(const ON_3dPoint& a, const ON_3dPoint& b) : ON_LineCurve(ON_Line(a, b)) {}

// The domain's length is the line's length; a line shorter than ON_ZERO_TOLERANCE gets [0,1] so
// the domain still increases.
ON_LineCurve::ON_LineCurve(const ON_Line& line) : m_line(line) {
    const double length = line.Length();
    m_t.Set(0.0, length > ON_ZERO_TOLERANCE ? length : 1.0);
}

ON_LineCurve::ON_LineCurve(const ON_Line& line, double t0, double t1) : m_line(line), m_t(t0, t1) {}

bool ON_LineCurve::IsValid(ON_TextLog*) const {
    return m_t.IsIncreasing() && m_line.IsValid();
}

// Any transformation is accepted, since a line's image is the line through the mapped ends.
bool ON_LineCurve::Transform(const ON_Xform& xform) {
    m_line.from = xform * m_line.from;
    m_line.to = xform * m_line.to;
    return true;
}

ON_BoundingBox ON_LineCurve::BoundingBox() const {
    ON_BoundingBox box;
    // Passing false first starts the box afresh at the start point; the end then grows it.
    box.Set(m_line.from, false);
    box.Set(m_line.to, true);
    return box;
}

bool ON_LineCurve::SetDomain(double t0, double t1) {
    // Equal, reversed or NaN ends are refused.
    if (!(t0 < t1)) return false;
    m_t.Set(t0, t1);
    return true;
}

// Only the point and first derivative are given; side and hint are ignored. The derivative is the
// direction over the domain length: a line of length 10 on [0,5] has speed 2.
bool ON_LineCurve::Evaluate(double t, int der_count, int v_stride, double* v, int, int*) const {
    if (der_count < 0 || der_count > 1 || !v || v_stride < m_dim || m_t.Length() == 0.0) return false;
    Put(v, m_dim, m_line.PointAt(m_t.NormalizedParameterAt(t)));
    if (der_count > 0) Put(v + v_stride, m_dim, m_line.Direction() * (1.0 / m_t.Length()));
    return true;
}

int ON_LineCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve, double, const ON_Interval* subdomain) const {
    // Only the whole domain is converted: a degree-1 curve with the two ends as points and the
    // domain ends as knots.
    if (subdomain && (subdomain->m_t[0] != m_t[0] || subdomain->m_t[1] != m_t[1])) return 0;
    if (!nurbs_curve.Create(m_dim, false, 2, 2)) return 0;
    nurbs_curve.SetCV(0, m_line.from);
    nurbs_curve.SetCV(1, m_line.to);
    nurbs_curve.SetKnot(0, m_t[0]);
    nurbs_curve.SetKnot(1, m_t[1]);
    return 1;
}

// Arcs

// {CF33BE2A-09B4-11d4-BFFB-0010830122F0}
ON_UUID ON_ArcCurve::ClassId() const {
    static const unsigned char tail[8] = {0xBF, 0xFB, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0};
    return Uuid(0xCF33BE2Au, 0x09B4u, 0x11d4u, tail);
}

ON_ArcCurve::ON_ArcCurve() : m_t(0.0, m_arc.Length()) {}

// With the domain as long as the arc, the parameter measures distance along it.
ON_ArcCurve::ON_ArcCurve(const ON_Arc& arc) : m_arc(arc), m_t(0.0, arc.Length()) {}

ON_ArcCurve::ON_ArcCurve(const ON_Arc& arc, double t0, double t1) : m_arc(arc), m_t(t0, t1) {}

// A circle becomes a full turn starting at angle 0.
ON_ArcCurve::ON_ArcCurve(const ON_Circle& circle) : ON_ArcCurve(ON_Arc(circle, 2.0 * ON_PI)) {}

ON_ArcCurve::ON_ArcCurve(const ON_Circle& circle, double t0, double t1)
    : ON_ArcCurve(ON_Arc(circle, 2.0 * ON_PI), t0, t1) {}

bool ON_ArcCurve::IsValid(ON_TextLog*) const {
    return m_t.IsIncreasing() && m_arc.IsValid();
}

bool ON_ArcCurve::Transform(const ON_Xform& xform) {
    // Anything but a similarity would make the arc an ellipse, so it is refused before the arc
    // changes.
    const double scale = SimilarityScale(xform);
    if (scale == 0.0) return false;
    ON_Plane& plane = m_arc.plane;
    plane.origin = xform * plane.origin;
    // The frame is made again from the mapped x and y axes, so every point
    // of the arc goes where the map sends it; under a mirroring the normal
    // turns round with them.
    const ON_3dVector x = xform * plane.xaxis, y = xform * plane.yaxis;
    plane.CreateFromFrame(plane.origin, x, y);
    // The radius grows by the same factor, so radius 3 under scale 2 becomes 6; m_t stays as it
    // was, so the parameter no longer matches length.
    m_arc.radius *= scale;
    return true;
}

ON_BoundingBox ON_ArcCurve::BoundingBox() const {
    // Each coordinate is c + r (X cos a + Y sin a) = c + r R cos(a - phase):
    // its extremes lie at the phase and half a turn on, where those fall
    // within the arc, or at the ends.
    ON_BoundingBox box;
    box.Set(m_arc.StartPoint(), false);
    box.Set(m_arc.EndPoint(), true);
    const ON_Plane& plane = m_arc.plane;
    const double a0 = m_arc.m_angle.Min(), a1 = m_arc.m_angle.Max();
    for (int k = 0; k < 3; ++k) {
        const double phase = std::atan2(plane.yaxis[k], plane.xaxis[k]);
        for (double a = phase; a < phase + 2.0 * ON_PI; a += ON_PI) {
            // Shifts a by whole turns to the first value not below a0. With a0=0 and a1=pi/2,
            // phase -pi/2 moves to 3pi/2 and is skipped, while pi/2 stays and is added.
            double turned = a + 2.0 * ON_PI * std::ceil((a0 - a) / (2.0 * ON_PI));
            if (turned <= a1) box.Set(m_arc.PointAt(turned), true);
        }
    }
    return box;
}

bool ON_ArcCurve::SetDomain(double t0, double t1) {
    // Same rule as for lines: the ends must increase.
    if (!(t0 < t1)) return false;
    m_t.Set(t0, t1);
    return true;
}

bool ON_ArcCurve::Evaluate(double t, int der_count, int v_stride, double* v, int, int*) const {
    if (der_count < 0 || der_count > 1 || !v || v_stride < m_dim || m_t.Length() == 0.0) return false;
    // t is normalized over the domain and mapped into the angle interval.
    const double angle = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(t));
    Put(v, m_dim, m_arc.PointAt(angle));
    if (der_count > 0)
        Put(v + v_stride, m_dim, m_arc.DerivativeAt(1, angle) * (m_arc.AngleRadians() / m_t.Length()));
    return true;
}

int ON_ArcCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve, double, const ON_Interval* subdomain) const {
    if (subdomain && (subdomain->m_t[0] != m_t[0] || subdomain->m_t[1] != m_t[1])) return 0;
    // A full turn takes the circle's four quarter spans; other arcs take one, two or four spans by
    // their sweep.
    const int rc = m_arc.IsCircle() ? ON_Circle(m_arc.plane, m_arc.radius).GetNurbForm(nurbs_curve)
                                    : m_arc.GetNurbForm(nurbs_curve);
    if (rc == 0) return 0;
    // The knots follow the angle; the curve's domain is the arc curve's.
    nurbs_curve.SetDomain(m_t[0], m_t[1]);
    return rc;
}

// Polylines

// {4ED7D4E6-E947-11d3-BFE5-0010830122F0}
ON_UUID ON_PolylineCurve::ClassId() const {
    return Uuid(0x4ED7D4E6u, 0xE947u, 0x11d3u, kOpenNurbsTail);
}

ON_PolylineCurve::ON_PolylineCurve(const ON_3dPointArray& points) : m_pline(points) {
    m_t.Reserve(points.Count());
    // One parameter per vertex, 0, 1, 2 and so on, so each segment spans a length of 1.
    for (int i = 0; i < points.Count(); ++i)
        m_t.Append(static_cast<double>(i));
}

bool ON_PolylineCurve::IsValid(ON_TextLog*) const {
    // At least two points, one parameter each, strictly increasing.
    if (m_pline.Count() < 2 || m_t.Count() != m_pline.Count()) return false;
    for (int i = 1; i < m_t.Count(); ++i)
        if (!(m_t[i - 1] < m_t[i])) return false;
    return m_pline.IsValid();
}

bool ON_PolylineCurve::Transform(const ON_Xform& xform) {
    for (int i = 0; i < m_pline.Count(); ++i)
        m_pline[i] = xform * m_pline[i];
    return true;
}

ON_BoundingBox ON_PolylineCurve::BoundingBox() const {
    ON_BoundingBox box;
    for (int i = 0; i < m_pline.Count(); ++i)
        box.Set(m_pline[i], true);
    return box;
}

ON_Interval ON_PolylineCurve::Domain() const {
    // Fewer than two parameters give an empty interval.
    if (m_t.Count() < 2) return ON_Interval();
    return ON_Interval(m_t[0], m_t[m_t.Count() - 1]);
}

bool ON_PolylineCurve::SetDomain(double t0, double t1) {
    const ON_Interval d = Domain();
    if (!(t0 < t1) || !d.IsIncreasing()) return false;
    for (int i = 0; i < m_t.Count(); ++i)
        m_t[i] = ON_Interval(t0, t1).ParameterAt(d.NormalizedParameterAt(m_t[i]));
    // The ends are set exactly so rounding cannot leave them off t0 and t1.
    m_t[0] = t0;
    m_t[m_t.Count() - 1] = t1;
    return true;
}

bool ON_PolylineCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int*) const {
    const int count = std::min(m_pline.Count(), m_t.Count());
    if (der_count < 0 || der_count > 1 || !v || v_stride < m_dim || count < 2) return false;
    // The segment whose parameters hold t; at a vertex, side < 0 takes the one before.
    const double* first = m_t.Array();
    const double* at =
        side < 0 ? std::lower_bound(first, first + count, t) : std::upper_bound(first, first + count, t);
    // The clamp makes t outside the domain run on along the first or last segment.
    const int i = std::max(0, std::min(count - 2, static_cast<int>(at - first) - 1));
    const ON_Line segment(m_pline[i], m_pline[i + 1]);
    const ON_Interval span(m_t[i], m_t[i + 1]);
    Put(v, m_dim, segment.PointAt(span.NormalizedParameterAt(t)));
    if (der_count > 0) Put(v + v_stride, m_dim, segment.Direction() * (1.0 / span.Length()));
    return true;
}

int ON_PolylineCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve, double, const ON_Interval* subdomain) const {
    const int count = m_pline.Count();
    const ON_Interval d = Domain();
    if (subdomain && (subdomain->m_t[0] != d[0] || subdomain->m_t[1] != d[1])) return 0;
    // Only the whole domain; degree 1 with count points needs exactly count knots, which are the
    // vertex parameters.
    if (count < 2 || m_t.Count() != count || !nurbs_curve.Create(m_dim, false, 2, count)) return 0;
    for (int i = 0; i < count; ++i) {
        nurbs_curve.SetCV(i, m_pline[i]);
        nurbs_curve.SetKnot(i, m_t[i]);
    }
    return 1;
}

// Composite curves

// {4ED7D4E0-E947-11d3-BFE5-0010830122F0}
ON_UUID ON_PolyCurve::ClassId() const {
    return Uuid(0x4ED7D4E0u, 0xE947u, 0x11d3u, kOpenNurbsTail);
}

ON_PolyCurve::ON_PolyCurve(const ON_PolyCurve& src) : ON_Curve(src), m_t(src.m_t) {
    m_segment.reserve(src.m_segment.size());
    // Each segment is duplicated, so the copy owns its own segments.
    for (const ON_Curve* segment : src.m_segment)
        m_segment.push_back(segment->DuplicateCurve());
}

ON_PolyCurve& ON_PolyCurve::operator=(const ON_PolyCurve& src) {
    if (this != &src) {
        ON_PolyCurve copy(src);
        // The old segments pass to copy and are deleted when it goes out of scope.
        std::swap(m_segment, copy.m_segment);
        std::swap(m_t, copy.m_t);
    }
    return *this;
}

// The composite owns every segment, including those handed to Append.
ON_PolyCurve::~ON_PolyCurve() {
    for (ON_Curve* segment : m_segment)
        delete segment;
}

bool ON_PolyCurve::IsValid(ON_TextLog*) const {
    // There must be one more parameter than segments, with the parameters strictly increasing and
    // every segment valid.
    if (m_segment.empty() || m_t.Count() != Count() + 1) return false;
    for (int i = 0; i < Count(); ++i)
        if (!(m_t[i] < m_t[i + 1]) || !m_segment[i]->IsValid()) return false;
    return true;
}

int ON_PolyCurve::Dimension() const {
    // The first segment gives the dimension; an empty composite has 0.
    return m_segment.empty() ? 0 : m_segment.front()->Dimension();
}

bool ON_PolyCurve::Transform(const ON_Xform& xform) {
    bool ok = true;
    for (ON_Curve* segment : m_segment)
        ok = segment->Transform(xform) && ok;
    return ok;
}

ON_BoundingBox ON_PolyCurve::BoundingBox() const {
    ON_BoundingBox box;
    for (const ON_Curve* segment : m_segment) {
        const ON_BoundingBox b = segment->BoundingBox();
        // Segments without a valid box are left out rather than widening it.
        if (!b.IsValid()) continue;
        box.Set(b.m_min, true);
        box.Set(b.m_max, true);
    }
    return box;
}

ON_Interval ON_PolyCurve::Domain() const {
    if (m_t.Count() < 2) return ON_Interval();
    return ON_Interval(m_t[0], m_t[m_t.Count() - 1]);
}

bool ON_PolyCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    if (m_segment.empty()) return false;
    // At a joint, side < 0 steps t one unit in the last place toward the start so the earlier
    // segment is found. With m_t 0, 1, 3 and t=1, side -1 gives segment 0, otherwise 1.
    const int i = side < 0 && t > m_t[0] ? SegmentIndex(std::nextafter(t, m_t[0])) : SegmentIndex(t);
    const ON_Curve* segment = m_segment[i];
    const ON_Interval own = segment->Domain(), part(m_t[i], m_t[i + 1]);
    // Maps t from the composite's part onto the segment's own domain.
    const double s = own.ParameterAt(part.NormalizedParameterAt(t));
    if (!segment->Evaluate(s, der_count, v_stride, v, side, hint)) return false;
    // The chain rule for the linear map from the composite's part to the segment's domain.
    if (der_count > 0)
        for (int k = 0; k < segment->Dimension(); ++k)
            v[v_stride + k] *= own.Length() / part.Length();
    return true;
}

bool ON_PolyCurve::Append(ON_Curve* curve) {
    if (!curve) return false;
    const ON_Interval d = curve->Domain();
    if (!d.IsIncreasing()) return false;
    // The first segment keeps its domain; later ones get a part of equal length after the current
    // end. Domains [2,5] then [0,4] give parameters 2, 5, 9.
    if (m_segment.empty()) {
        m_t.Append(d[0]);
        m_t.Append(d[1]);
    } else {
        m_t.Append(m_t[m_t.Count() - 1] + d.Length());
    }
    m_segment.push_back(curve);
    return true;
}

ON_Curve* ON_PolyCurve::SegmentCurve(int i) const {
    // nullptr when the index is out of range.
    return i >= 0 && i < Count() ? m_segment[i] : nullptr;
}

ON_Interval ON_PolyCurve::SegmentDomain(int i) const {
    return i >= 0 && i < Count() ? ON_Interval(m_t[i], m_t[i + 1]) : ON_Interval();
}

int ON_PolyCurve::SegmentIndex(double t) const {
    if (m_segment.empty()) return -1;
    const double* first = m_t.Array();
    // upper_bound minus one is the last parameter not above t; the clamp sends t before the start
    // to 0 and t at or past the end to the last segment.
    const int i = static_cast<int>(std::upper_bound(first, first + m_t.Count(), t) - first) - 1;
    return std::max(0, std::min(Count() - 1, i));
}

// Points

// {C3101A1D-F157-11d3-BFE7-0010830122F0}
ON_UUID ON_Point::ClassId() const {
    static const unsigned char tail[8] = {0xBF, 0xE7, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0};
    return Uuid(0xC3101A1Du, 0xF157u, 0x11d3u, tail);
}

bool ON_Point::Transform(const ON_Xform& xform) {
    point = xform * point;
    return true;
}

ON_BoundingBox ON_Point::BoundingBox() const {
    ON_BoundingBox box;
    // The box holds just the point.
    box.Set(point, false);
    return box;
}

// {A828C015-09F5-477c-8665-F0482F5D6996}
ON_UUID ON_3dmObjectAttributes::ClassId() const {
    static const unsigned char tail[8] = {0x86, 0x65, 0xF0, 0x48, 0x2F, 0x5D, 0x69, 0x96};
    return Uuid(0xA828C015u, 0x09F5u, 0x477cu, tail);
}
