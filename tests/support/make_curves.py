"""Builds with ezdxf a drawing holding every curve kind the host models.

usage: make_curves.py OUT.dxf [R12|R2010]

R2010: lines, circles and arcs with tilted normals (also (0,0,-1) and
(1,0,0)), ellipses and elliptical arcs (one across the seam, one tilted),
lightweight polylines (bulged both ways, closed, elevated, tilted), 2D
polylines (bulged, closed, elevated), a 3D polyline, splines (control
points, rational, fit points with and without end tangents), a ray, a
construction line and a point. R12 holds the kinds R12 has: lines,
circles, arcs, 2D and 3D polylines.
"""
import math
import sys

import ezdxf


def common(msp):
    msp.add_line((1, 2, 3), (4, -5, 6))
    msp.add_circle((1, 2, 0), 3)
    msp.add_circle((4, 5, 6), 2.5, dxfattribs={"extrusion": (1, 2, 3)})
    msp.add_arc((0, 0, 0), 1, 0, 90)
    msp.add_arc((2, 3, 4), 2, 30, 300, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((1, 1, 1), 1.5, 200, 100, dxfattribs={"extrusion": (1, 0, 0)})
    msp.add_arc((5, 6, 7), 4, 10, 250, dxfattribs={"extrusion": (0.3, -0.4, 0.5)})
    bulged = msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], format="xy", close=True)
    bulged.dxf.elevation = (0, 0, 2.5)
    for vertex, bulge in zip(bulged.vertices, (0.5, 0, -0.75, 0)):
        vertex.dxf.bulge = bulge
    msp.add_polyline2d([(10, 0), (12, 1), (14, 0), (16, 2)], format="xy")
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 1, -2), (5, 5, 5)])
    msp.add_polyline3d([(0, 0, 1), (3, 0, 1), (3, 3, 2), (0, 3, 4)], close=True)


def modern(msp):
    msp.add_ellipse((1, 2, 3), (4, 0, 0), 0.5)
    msp.add_ellipse((0, 0, 0), (0, 3, 0), 0.25, 1.0, 4.0)
    msp.add_ellipse((2, 2, 2), (3, 0, 0), 0.6, 5.0, 1.0)
    tilted = msp.add_ellipse((1, -1, 2), (2, -2, 1), 0.4, 0.5, 5.5)
    tilted.dxf.extrusion = (1, 2, 2)  # perpendicular to the major axis
    msp.add_lwpolyline([(0, 0, 0, 0, 0.4), (5, 0, 0, 0, -1), (5, 4, 0, 0, 0), (0, 4)], format="xyseb")
    closed = msp.add_lwpolyline([(0, 0, 0, 0, 0), (2, 0, 0, 0, 1), (2, 2, 0, 0, 0), (0, 2, 0, 0, 0.3)],
                                format="xyseb", close=True)
    closed.dxf.elevation = 3.5
    tilted = msp.add_lwpolyline([(1, 1, 0, 0, 0), (3, 1, 0, 0, 0.7), (3, 4, 0, 0, 0)], format="xyseb",
                                dxfattribs={"extrusion": (0.2, 0.5, 1)})
    tilted.dxf.elevation = -1.25
    msp.add_spline(dxfattribs={"degree": 3}).set_open_uniform([(0, 0, 0), (1, 2, 0), (3, 1, 1), (4, 4, 0),
                                                               (6, 0, 2)])
    w = math.sqrt(0.5)
    msp.add_rational_spline([(1, 0, 0), (1, 1, 0), (0, 1, 0), (-1, 1, 0), (-1, 0, 0)], [1, w, 1, w, 1],
                            degree=2, knots=[0, 0, 0, 1, 1, 2, 2, 2])
    msp.add_rational_spline([(0, 0, 0), (2, 3, 1), (4, -1, 0), (6, 2, 3)], [1, 3, 0.5, 1])
    msp.add_spline([(0, 0, 0), (1, 2, 0), (3, 1, 1), (4, 4, 0), (6, 0, 2), (8, 1, 1)])
    with_tangents = msp.add_spline([(0, 0, 0), (2, 1, 0), (4, 0, 1)])
    with_tangents.dxf.start_tangent = (1, 1, 0)
    with_tangents.dxf.end_tangent = (1, -2, 0.5)
    msp.add_ray((1, 2, 3), (0, 0, 2))
    msp.add_xline((4, 5, 6), (1, 1, 0))
    msp.add_point((7, 8, 9))


def main():
    version = sys.argv[2] if len(sys.argv) > 2 else "R2010"
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    common(msp)
    if version != "R12":
        modern(msp)
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
