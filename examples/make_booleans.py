#!/usr/bin/python3
"""Builds booleans.dxf, the example drawing of the README's main job, with
ezdxf: closed polyface meshes, a closed polygon mesh and a 3D solid on
different layers and colours, in three overlapping pairs.

    /usr/bin/python3 examples/make_booleans.py examples/booleans.dxf
"""
import math
import sys

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.render import forms


def add_polyface(msp, mesh, layer, color=None, true_color=None):
    attribs = {"layer": layer}
    if color is not None:
        attribs["color"] = color
    pface = msp.add_polyface(dxfattribs=attribs)
    if true_color is not None:
        pface.rgb = true_color
    # A polyface face record holds at most four corners: larger faces (the
    # cylinders' caps) are split into triangles first.
    faces = []
    for face in mesh.faces:
        corners = [mesh.vertices[i] for i in face]
        if len(corners) > 3 and corners[-1].isclose(corners[0]):
            corners.pop()  # ezdxf repeats the first corner of a cap to close it
        if len(corners) <= 4:
            faces.append(corners)
        else:
            faces.extend([corners[0], corners[k], corners[k + 1]] for k in range(1, len(corners) - 1))
    pface.append_faces(faces)
    pface.optimize()
    return pface


def add_torus_grid(msp, center, major, minor, m, n, layer, color):
    """A polygon mesh closed in both directions: a torus of m x n vertices."""
    grid = msp.add_polymesh(size=(m, n), dxfattribs={"layer": layer, "color": color})
    cx, cy, cz = center
    for i in range(m):
        u = 2 * math.pi * i / m
        for j in range(n):
            v = 2 * math.pi * j / n
            r = major + minor * math.cos(v)
            grid.set_mesh_vertex((i, j), (cx + r * math.cos(u), cy + r * math.sin(u), cz + minor * math.sin(v)))
    grid.close(m_close=True, n_close=True)
    return grid


def main(path):
    doc = ezdxf.new("R2010")
    doc.layers.add("MESHES", color=1)
    doc.layers.add("SOLIDS", color=5)
    doc.layers.add("GRIDS", color=3)
    msp = doc.modelspace()

    # Pair 1, for KVUnion: a sphere and a box, both polyface meshes.
    sphere = forms.sphere(count=24, stacks=12, radius=10.0, quads=True)
    a = add_polyface(msp, sphere, "MESHES", true_color=(200, 40, 40))
    box = forms.cube().scale_uniform(12.0).translate(8.0, 0.0, 0.0)
    b = add_polyface(msp, box, "MESHES", color=2)

    # Pair 2, for KVSubtract: a 3D solid box minus a closed polygon-mesh torus.
    solid_box = forms.cube().scale(30.0, 30.0, 4.0).translate(50.0, 0.0, 0.0)
    c = msp.add_3dsolid(dxfattribs={"layer": "SOLIDS"})
    acis.export_dxf(c, [acis.body_from_mesh(solid_box)])
    d = add_torus_grid(msp, (50.0, 0.0, 0.0), 9.0, 3.0, 24, 12, "GRIDS", 3)

    # Pair 3, for KVIntersect: two overlapping cylinders as polyface meshes.
    cyl1 = forms.cylinder(count=32, radius=6.0, top_center=(0, 0, 20)).translate(0.0, 50.0, -10.0)
    cyl2 = forms.cylinder(count=32, radius=6.0, top_center=(0, 0, 20)).rotate_y(math.pi / 2).translate(-10.0, 50.0, 0.0)
    e = add_polyface(msp, cyl1, "MESHES", color=4)
    f = add_polyface(msp, cyl2, "GRIDS", color=6)

    doc.saveas(path)
    for name, entity in (("sphere", a), ("box", b), ("solid", c), ("torus", d), ("cyl1", e), ("cyl2", f)):
        print(name, entity.dxf.handle)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "booleans.dxf")
