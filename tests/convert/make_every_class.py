"""Makes a drawing with one entity of each class the entity-to-geometry
dispatcher reads, and one of a class it does not (a 2D polyline).

usage: make_every_class.py OUT.dxf COUNTS.txt

Model space in this order: point, line, ray, construction line, multiline
(three elements over two segments), circle, arc, ellipse, lightweight
polyline, 3D polyline, spline, 3D face, polyface mesh, polygon mesh, 2D
solid, ANSI31 hatch on a square, 3D solid (a cube), body (a cube), region
(a square), block reference of DOOR, text, 2D polyline. COUNTS.txt holds
how many lines ezdxf gives for the multiline and for the hatch.
"""
import sys

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.render import MeshBuilder, forms
from ezdxf.render import hatching


def main():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (1, 0))
    msp.add_point((1, 2, 3))
    msp.add_line((0, 0), (1, 0))
    msp.add_ray((0, 0), (1, 0))
    msp.add_xline((0, 0), (0, 1))
    style = doc.mline_styles.new("THREE")
    for offset in (0.5, 0.0, -0.5):
        style.elements.append(offset)
    mline = msp.add_mline([(0, 10), (10, 10), (10, 15)], dxfattribs={"style_name": "THREE"})
    msp.add_circle((0, 0), 2)
    msp.add_arc((0, 0), 2, 0, 90)
    msp.add_ellipse((0, 0), (3, 0), 0.5)
    msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
    msp.add_polyline3d([(0, 0, 0), (1, 0, 1), (1, 1, 2)])
    msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    cube = forms.cube()
    polyface = msp.add_polyface()
    polyface.append_faces(cube.faces_as_vertices())
    grid = msp.add_polymesh((2, 2))
    for m in range(2):
        for n in range(2):
            grid.set_mesh_vertex((m, n), (m, n, m * n))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    hatch = msp.add_hatch()
    hatch.set_pattern_fill("ANSI31", scale=1)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)])
    acis.export_dxf(msp.add_3dsolid(), [acis.body_from_mesh(forms.cube())])
    acis.export_dxf(msp.add_body(), [acis.body_from_mesh(forms.cube())])
    square = MeshBuilder()
    square.add_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    acis.export_dxf(msp.add_region(), [acis.body_from_mesh(square)])
    msp.add_blockref("DOOR", (5, 5))
    msp.add_text("kitchen")
    msp.add_polyline2d([(0, 0), (1, 0), (1, 1)])
    doc.saveas(sys.argv[1])
    with open(sys.argv[2], "w") as f:
        f.write(f"{len(list(mline.virtual_entities()))} {len(list(hatching.hatch_entity(hatch)))}\n")


if __name__ == "__main__":
    main()
