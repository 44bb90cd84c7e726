"""Makes a drawing with block definitions and references for the block
tests, and lists what ezdxf computes for every reference.

usage: make_blocks.py OUT.dxf EXPECTED.txt

BOX (base point 1,2,0: lines, a circle, a polyline with a bulge), TAG (an
attribute definition), NEST (a point and a reference of BOX). Model space
holds references of BOX placed every way a reference can be (scales,
rotation, a normal off the z axis, a mirror), one of NEST and one of TAG
with its attribute. EXPECTED.txt has a line for every reference of model
space and of the blocks: its handle, its block's name and the 16 entries of
ezdxf's transformation, row by row, columns acting on column vectors.
"""
import sys

import ezdxf


def main():
    out, expected = sys.argv[1], sys.argv[2]
    doc = ezdxf.new("R2010")
    box = doc.blocks.new("BOX", base_point=(1, 2, 0))
    box.add_line((1, 2), (4, 2), dxfattribs={"layer": "EDGES"})
    box.add_line((4, 2), (4, 5))
    box.add_circle((2.5, 3.5), 0.75, dxfattribs={"color": 3})
    box.add_lwpolyline([(1, 2, 0, 0, 0.5), (1, 5), (4, 5)], format="xyseb")
    tag = doc.blocks.new("TAG")
    tag.add_attdef("NAME", (0, 0), dxfattribs={"height": 0.5})
    tag.add_line((0, 0), (2, 0))
    nest = doc.blocks.new("NEST", base_point=(0, 0, 1))
    nest.add_point((0, 0, 1))
    nest.add_blockref("BOX", (5, 5), dxfattribs={"rotation": 45, "xscale": 2, "yscale": 2})
    msp = doc.modelspace()
    msp.add_blockref("BOX", (0, 0))
    msp.add_blockref("BOX", (10, 0), dxfattribs={"xscale": 2, "yscale": 3, "zscale": 4})
    msp.add_blockref("BOX", (20, 0), dxfattribs={"rotation": 30})
    msp.add_blockref("BOX", (3, -4, 7), dxfattribs={"extrusion": (1, 1, 1), "rotation": 100,
                                                     "xscale": 1.5, "yscale": 0.5, "zscale": 2})
    msp.add_blockref("BOX", (-4, 6, 1), dxfattribs={"extrusion": (0.001, 0, -1), "rotation": 10})
    msp.add_blockref("BOX", (30, 0), dxfattribs={"xscale": -1})
    msp.add_blockref("NEST", (0, 20, 0), dxfattribs={"rotation": 90, "layer": "NESTS"})
    ref = msp.add_blockref("TAG", (40, 0))
    ref.add_auto_attribs({"NAME": "first"})
    doc.saveas(out)
    with open(expected, "w") as f:
        for layout in [msp] + [doc.blocks.get(name) for name in ("BOX", "TAG", "NEST")]:
            for e in layout:
                if e.dxftype() != "INSERT":
                    continue
                m = e.matrix44()
                # ezdxf's matrices act on row vectors: the transpose is ours.
                entries = [m[col, row] for row in range(4) for col in range(4)]
                f.write(" ".join([e.dxf.handle, e.dxf.name] + [repr(v) for v in entries]) + "\n")


if __name__ == "__main__":
    main()
