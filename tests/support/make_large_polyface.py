"""Builds with ezdxf a drawing of one polyface mesh with more face records
than the host's API appends (32767): a closed UV sphere of 63,600 triangles
and 31,802 vertices, radius 10 at the origin; and a box polyface of 12
triangles from (20, 0, 0) to (22, 2, 2), apart from it.

usage: make_large_polyface.py OUT.dxf
"""
import math
import sys

import ezdxf

SLICES, STACKS = 200, 160


def sphere_faces(radius, slices=SLICES, stacks=STACKS):
    """The triangles of a closed UV sphere: 2 * slices * (stacks - 1) of them."""
    top, bottom = (0.0, 0.0, radius), (0.0, 0.0, -radius)
    rings = []
    for i in range(1, stacks):
        phi = math.pi * i / stacks
        rings.append([(radius * math.sin(phi) * math.cos(2 * math.pi * j / slices),
                       radius * math.sin(phi) * math.sin(2 * math.pi * j / slices),
                       radius * math.cos(phi)) for j in range(slices)])
    faces = []
    for j in range(slices):
        k = (j + 1) % slices
        faces.append([top, rings[0][j], rings[0][k]])
        for r in range(len(rings) - 1):
            a, b, c, d = rings[r][j], rings[r + 1][j], rings[r + 1][k], rings[r][k]
            faces.append([a, b, c])
            faces.append([a, c, d])
        faces.append([rings[-1][j], bottom, rings[-1][k]])
    return faces


def box_faces(lo, hi):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    p = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1),
         (x0, y1, z1)]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    return [[p[a], p[b], p[c]] for a, b, c, d in quads] + [[p[a], p[c], p[d]] for a, b, c, d in quads]


def main():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    sphere = msp.add_polyface()
    sphere.append_faces(sphere_faces(10.0))
    sphere.optimize()
    box = msp.add_polyface(dxfattribs={"color": 3})
    box.append_faces(box_faces((20, 0, 0), (22, 2, 2)))
    box.optimize()
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
