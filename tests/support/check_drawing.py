"""Checks with ezdxf that a drawing the host saved holds what was read.

usage: check_drawing.py ORIGINAL SAVED

Compares entities (type, handle, layer, colours, geometry), layers, the
3D solid's ACIS body and the MTEXT, and audits the saved file.
"""
import sys

import ezdxf
from ezdxf.acis import api as acis


def close(a, b):
    return all(abs(x - y) < 1e-9 for x, y in zip(a, b))


def describe(e):
    d = {"type": e.dxftype(), "layer": e.dxf.layer, "color": e.dxf.get("color", 256),
         "true_color": e.dxf.get("true_color")}
    t = e.dxftype()
    if t == "POLYLINE":
        d["flags"] = e.dxf.flags
        d["vertices"] = [tuple(v.dxf.location) for v in e.vertices if not v.is_face_record]
        d["faces"] = [tuple(v.get_dxf_attrib(k, 0) for k in ("vtx0", "vtx1", "vtx2", "vtx3"))
                      for v in e.vertices if v.is_face_record]
        if e.is_poly_face_mesh is False and e.is_polygon_mesh:
            d["mn"] = (e.dxf.m_count, e.dxf.n_count, e.is_m_closed, e.is_n_closed)
    elif t in ("3DFACE", "SOLID"):
        d["points"] = [tuple(e.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
    elif t == "LINE":
        d["points"] = [tuple(e.dxf.start), tuple(e.dxf.end)]
    elif t == "POINT":
        d["points"] = [tuple(e.dxf.location)]
    elif t == "3DSOLID":
        meshes = [acis.mesh_from_body(b) for b in acis.load_dxf(e)]
        d["body"] = [sorted(tuple(round(c, 9) for c in v) for m in ms for v in m.vertices) for ms in meshes]
        d["faces"] = [sum(len(m.faces) for m in ms) for ms in meshes]
    elif t == "MTEXT":
        d["text"] = e.text
        d["height"] = e.dxf.char_height
    return d


def main():
    before, after = ezdxf.readfile(sys.argv[1]), ezdxf.readfile(sys.argv[2])
    problems = ["audit error: %s" % err.message for err in after.audit().errors]
    a = {e.dxf.handle: describe(e) for e in before.modelspace()}
    b = {e.dxf.handle: describe(e) for e in after.modelspace()}
    if set(a) != set(b):
        problems.append("handles differ: read %s, saved %s" % (sorted(a), sorted(b)))
    for h in sorted(set(a) & set(b)):
        if a[h] != b[h]:
            problems.append("entity %s differs:\n  read  %s\n  saved %s" % (h, a[h], b[h]))
    layers = lambda doc: {l.dxf.name: (l.dxf.color, l.rgb) for l in doc.layers}
    if layers(before) != layers(after):
        problems.append("layers differ: %s / %s" % (layers(before), layers(after)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
