"""The 2D plans of the DXF import tests, made by ezdxf, and ezdxf's audit of
the drawing that imported them.

usage: plan_drawings.py make FOLDER   writes plan1.dxf (R2010) and plan2.dxf (R12)
       plan_drawings.py audit DRAWING  audits it; prints the imported entities by layer
"""
import sys

import ezdxf


def make(folder):
    doc = ezdxf.new("R2010")
    doc.layers.add("Walls", color=3)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls"})
    msp.add_lwpolyline([(0, 0), (10, 0, 0.5), (10, 5), (0, 5)], format="xyb", close=True,
                       dxfattribs={"layer": "Walls"})
    msp.add_circle((5, 2.5), 1, dxfattribs={"layer": "Doors", "color": 1})
    doc.layers.add("Doors", color=5)
    doc.saveas(f"{folder}/plan1.dxf")

    doc = ezdxf.new("R12")
    doc.layers.add("Furniture", color=4)
    msp = doc.modelspace()
    msp.add_arc((2, 2), 1, 0, 90, dxfattribs={"layer": "Furniture"})
    msp.add_polyline2d([(0, 0), (1, 0), (1, 1)], dxfattribs={"layer": "Furniture"})
    msp.add_text("kitchen", dxfattribs={"layer": "Furniture"})
    doc.saveas(f"{folder}/plan2.dxf")


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for error in auditor.errors:
        print("audit error:", error.message)
    for fix in auditor.fixes:
        print("audit fix:", fix.message)
    counts = {}
    for e in doc.modelspace():
        key = f"{e.dxftype()}@{e.dxf.layer}"
        counts[key] = counts.get(key, 0) + 1
    print(" ".join(f"{k}={v}" for k, v in sorted(counts.items())))
    layers = {layer.dxf.name: layer.color for layer in doc.layers}
    print("layers", " ".join(f"{k}:{v}" for k, v in sorted(layers.items())))
    return 1 if auditor.has_errors else 0


if __name__ == "__main__":
    sys.exit(make(sys.argv[2]) if sys.argv[1] == "make" else audit(sys.argv[2]))
