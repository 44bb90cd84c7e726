"""Curves of a DXF drawing as ezdxf evaluates them, for the checks that
compare a drawing the host wrote with the one it read.

Every curve entity becomes a list of pieces, each a function from [0, 1] to
a point in world coordinates built on ezdxf's own evaluation of the entity:
lines, circles, arcs, ellipses, splines (through ezdxf's B-spline of the
entity, fit-point splines included), polylines segment by segment with
their bulges, rays and construction lines as their unit segment (the base
point plus the unit direction; a construction line from B + U to B - U, as
the host reads it).
"""
import math

import ezdxf
from ezdxf.math import OCS, Vec3, arc_angle_span_deg, bulge_to_arc, ellipse_param_span

CURVE_TYPES = ("LINE", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE", "RAY", "XLINE")


def is_curve(e):
    if e.dxftype() != "POLYLINE":
        return e.dxftype() in CURVE_TYPES
    return not (e.is_poly_face_mesh or e.is_polygon_mesh)


def _segment(a, b):
    return lambda u: a + (b - a) * u


def _bulged(points, bulges, closed, ocs):
    """Pieces of a polyline through OCS points (z the elevation)."""
    pieces = []
    count = len(points)
    for i in range(count if closed else count - 1):
        a, b = points[i], points[(i + 1) % count]
        if bulges[i] == 0 or a.isclose(b):
            pieces.append(_segment(ocs.to_wcs(a), ocs.to_wcs(b)))
            continue
        center, start, end, radius = bulge_to_arc(a, b, bulges[i])
        span = (end - start) % math.tau
        # A clockwise bulge runs from the end angle back to the start one.
        ccw = bulges[i] > 0

        def arc(u, center=center, start=start, span=span, radius=radius, z=a.z, ccw=ccw):
            angle = start + span * (u if ccw else 1 - u)
            return ocs.to_wcs(Vec3(center.x + radius * math.cos(angle), center.y + radius * math.sin(angle), z))

        pieces.append(arc)
    return pieces


def pieces(e):
    t = e.dxftype()
    if t == "LINE":
        return [_segment(Vec3(e.dxf.start), Vec3(e.dxf.end))]
    if t == "CIRCLE":
        return [lambda u: next(iter(e.vertices([360.0 * u])))]
    if t == "ARC":
        start = e.dxf.start_angle
        span = arc_angle_span_deg(start, e.dxf.end_angle)
        return [lambda u: next(iter(e.vertices([start + span * u])))]
    if t == "ELLIPSE":
        start = e.dxf.start_param
        span = ellipse_param_span(start, e.dxf.end_param)
        return [lambda u: next(iter(e.vertices([start + span * u])))]
    if t == "SPLINE":
        spline = e.construction_tool()
        knots = spline.knots()
        t0, t1 = knots[spline.order - 1], knots[spline.count]
        return [lambda u: spline.point(t0 + (t1 - t0) * u)]
    if t in ("RAY", "XLINE"):
        base, direction = Vec3(e.dxf.start), Vec3(e.dxf.unit_vector).normalize()
        return [_segment(base, base + direction)] if t == "RAY" else [_segment(base + direction, base - direction)]
    if t == "LWPOLYLINE":
        z = e.dxf.elevation
        points = [Vec3(x, y, z) for x, y in e.get_points("xy")]
        bulges = [b for (b,) in e.get_points("b")]
        return _bulged(points, bulges, e.closed, OCS(e.dxf.extrusion))
    if t == "POLYLINE":
        vertices = list(e.vertices)
        if e.is_3d_polyline:
            points = [Vec3(v.dxf.location) for v in vertices]
            return _bulged(points, [0.0] * len(points), e.is_closed, OCS())
        z = Vec3(e.dxf.elevation).z
        points = [Vec3(Vec3(v.dxf.location).x, Vec3(v.dxf.location).y, z) for v in vertices]
        bulges = [v.dxf.bulge for v in vertices]
        return _bulged(points, bulges, e.is_closed, OCS(e.dxf.extrusion))
    raise ValueError("not a curve: %s" % t)


def samples(e, count=16):
    return [piece(i / count) for piece in pieces(e) for i in range(count + 1)]


def distance(point, curve_pieces):
    """Distance from the point to the nearest piece: the best of a coarse
    sampling, refined by golden-section search around it."""
    best = math.inf
    steps = 256
    for piece in curve_pieces:
        values = [(point - piece(i / steps)).magnitude for i in range(steps + 1)]
        i = min(range(steps + 1), key=values.__getitem__)
        lo, hi = max(0.0, (i - 1) / steps), min(1.0, (i + 1) / steps)
        ratio = (math.sqrt(5) - 1) / 2
        for _ in range(80):
            a, b = hi - ratio * (hi - lo), lo + ratio * (hi - lo)
            if (point - piece(a)).magnitude < (point - piece(b)).magnitude:
                hi = b
            else:
                lo = a
        best = min(best, values[i], (point - piece((lo + hi) / 2)).magnitude)
    return best


def load(path):
    return ezdxf.readfile(path)
