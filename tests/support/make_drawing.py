"""Builds with ezdxf the drawing the host must open and save unchanged.

usage: make_drawing.py OUT.dxf
"""
import sys

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.render import forms


def main():
    doc = ezdxf.new("R2010")
    doc.layers.add("Meshes", color=1)
    doc.layers.add("Grey", color=8)
    doc.layers.add("Tinted").rgb = (10, 20, 30)
    msp = doc.modelspace()

    pf = msp.add_polyface(dxfattribs={"layer": "Meshes"})
    pf.append_faces([[(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], [(0, 0, 0), (1, 0, 0), (0.5, 0, 1)]])
    pf2 = msp.add_polyface(dxfattribs={"layer": "Meshes", "color": 112})
    pf2.append_faces([[(5, 0, 0), (6, 0, 0), (6, 1, 0)]])

    open_mesh = msp.add_polymesh((3, 4), dxfattribs={"layer": "Grey"})
    closed_mesh = msp.add_polymesh((3, 4), dxfattribs={"layer": "Grey"})
    for m in range(3):
        for n in range(4):
            open_mesh.set_mesh_vertex((m, n), (m, n, m * n))
            closed_mesh.set_mesh_vertex((m, n), (m + 10, n, m + n))
    closed_mesh.close(True, True)

    msp.add_3dface([(0, 0, 2), (1, 0, 2), (1, 1, 2), (0, 1, 2)], dxfattribs={"true_color": 0x0A141E})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"color": 3})
    msp.add_line((0, 0, 0), (3, 4, 5), dxfattribs={"layer": "Tinted"})
    msp.add_point((7, 8, 9), dxfattribs={"true_color": 0xFF8080})

    solid = msp.add_3dsolid(dxfattribs={"layer": "Meshes"})
    acis.export_dxf(solid, [acis.body_from_mesh(forms.cube())])

    msp.add_mtext("Kept as read", dxfattribs={"layer": "Grey", "char_height": 0.5})
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
