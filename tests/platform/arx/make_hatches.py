"""Makes a drawing of hatches and a multiline for the explode tests, and
lists the lines ezdxf computes for each of them.

usage: make_hatches.py OUT.dxf EXPECTED.txt
       make_hatches.py --check ORIGINAL SAVED

Hatches: ANSI31 on a 10 by 10 square; ANSI31 turned and scaled on a loop of
a line and an arc with a round island of a polyline with bulges; a dashed
pattern on three nested squares (external, outermost, an island in it),
once with the normal style and once with the outer style; a solid fill of a square with a square island. A
multiline of the three-element style THREE over two segments. EXPECTED.txt
has, for each, a line "KIND HANDLE COUNT TOLERANCE" and then COUNT lines
"x0 y0 x1 y1": ezdxf's own hatch pattern lines (ezdxf.render.hatching) and
multiline explode; for the solid fill, its filled area instead of lines.
The tolerance allows for what ezdxf approximates: it clips against arcs
flattened to chords, and moves a line that runs through a vertex by a hair.
"""
import os
import sys

import ezdxf
from ezdxf.render import hatching

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import kvpeer  # noqa: E402


def main():
    out, expected = sys.argv[1], sys.argv[2]
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    square = msp.add_hatch()
    square.set_pattern_fill("ANSI31", scale=1)
    square.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)])
    round_ = msp.add_hatch(color=3)
    round_.set_pattern_fill("ANSI31", scale=0.5, angle=30)
    edges = round_.paths.add_edge_path()
    edges.add_line((20, 0), (30, 0))
    edges.add_arc((25, 0), 5, 0, 180)
    edges.add_line((20, 0), (20, 0.0))
    round_.paths.add_polyline_path([(24, 1, 1), (26, 1, 1)], is_closed=True)
    tolerance = {square.dxf.handle: 1e-9, round_.dxf.handle: 5e-3}
    for style in (0, 1):
        nested = msp.add_hatch()
        nested.set_pattern_fill("DASHED", definition=[[45, (0, 0), (-0.5, 0.5), [1.0, -0.5]]])
        nested.dxf.hatch_style = style
        x = 40 + 20 * style
        for size, flags in ((8, 1), (5, 16), (2, 0)):  # external, outermost, an island in it
            nested.paths.add_polyline_path([(x - size, -size), (x + size, -size), (x + size, size), (x - size, size)],
                                           flags=flags)
        tolerance[nested.dxf.handle] = 1e-4
    solid = msp.add_hatch(color=1)
    solid.paths.add_polyline_path([(0, 20), (10, 20), (10, 30), (0, 30)])
    solid.paths.add_polyline_path([(3, 23), (7, 23), (7, 27), (3, 27)])
    style = doc.mline_styles.new("THREE")
    style.elements.append(0.5, 1)
    style.elements.append(0.0, 2)
    style.elements.append(-0.5, 3)
    mline = msp.add_mline([(0, 40), (10, 40), (10, 45)], dxfattribs={"style_name": "THREE"})
    doc.saveas(out)
    with open(expected, "w") as f:
        for hatch in msp.query("HATCH"):
            if hatch.dxf.solid_fill:
                f.write(f"AREA {hatch.dxf.handle} 84 1e-9\n")
                continue
            lines = [(s, e) for s, e in hatching.hatch_entity(hatch)]
            f.write(f"HATCH {hatch.dxf.handle} {len(lines)} {tolerance[hatch.dxf.handle]}\n")
            for s, e in lines:
                f.write(f"{s.x!r} {s.y!r} {e.x!r} {e.y!r}\n")
        lines = [(e.dxf.start, e.dxf.end) for e in mline.virtual_entities()]
        f.write(f"MLINE {mline.dxf.handle} {len(lines)} 1e-9\n")
        for s, e in lines:
            f.write(f"{s.x!r} {s.y!r} {e.x!r} {e.y!r}\n")


def summary(e):
    if e.dxftype() == "HATCH":
        return ("HATCH", e.dxf.layer, e.dxf.color, e.dxf.pattern_name, e.dxf.solid_fill, e.dxf.hatch_style,
                [(p.type, p.path_type_flags) for p in e.paths],
                [(round(l.angle, 9), l.base_point, l.offset, l.dash_length_items) for l in e.pattern.lines]
                if e.pattern else None, sorted(hatching.hatch_entity(e)))
    if e.dxftype() == "MLINE":
        return ("MLINE", e.dxf.style_name, [tuple(v.location) for v in e.vertices],
                [v.line_params for v in e.vertices], [tuple(l.dxf.end) for l in e.virtual_entities()])
    return (e.dxftype(),)


def check(original, saved):
    """SAVED passes the audit and holds the hatches and the multiline of
    ORIGINAL with their boundaries, patterns and lines."""
    doc = ezdxf.readfile(saved)
    auditor = doc.audit()
    problems = [f"audit: {e.message}" for e in auditor.errors]
    want = [summary(e) for e in ezdxf.readfile(original).modelspace()]
    got = [summary(e) for e in doc.modelspace()]
    if got != want:
        problems.append(f"saved {got}, not {want}")
    return kvpeer.report(["FAILED " + p for p in problems])


if __name__ == "__main__":
    if sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    main()
