"""Texts for the text tests, made and checked with ezdxf.

usage: text_peer.py make OUT.dxf
       text_peer.py check ORIGINAL SAVED

make: model space holds texts plain, rotated, justified (with an alignment
point), on a slanted normal, and one of non-ASCII characters, first the
plain one "Plan 1" at (1, 2) of height 0.5 on layer NOTES.
check: SAVED passes the audit and holds the same texts: string, layer,
height, rotation, width, oblique, style, justification, both points and
normal.
"""
import os
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import kvpeer  # noqa: E402


def make(out):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_text("Plan 1", height=0.5, dxfattribs={"insert": (1, 2), "layer": "NOTES"})
    msp.add_text("turned", height=1, rotation=30, dxfattribs={"insert": (5, 5), "width": 0.8, "oblique": 15})
    msp.add_text("middle", height=2).set_placement((10, 3), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("fitted", height=1).set_placement((0, 8), (6, 8), align=TextEntityAlignment.FIT)
    msp.add_text("slanted", height=1, dxfattribs={"insert": (2, 3, 4), "extrusion": (0, 1, 1), "rotation": 45})
    msp.add_text("Größe ±0,5 µm", height=0.25, dxfattribs={"insert": (0, -2)})
    doc.saveas(out)


def signature(e):
    d = e.dxf
    return (d.text, d.layer, round(d.height, 9), round(d.rotation % 360, 9), round(d.width, 9),
            round(d.oblique, 9), d.style, d.halign, d.valign, tuple(round(v, 9) for v in d.insert),
            tuple(round(v, 9) for v in d.get("align_point", d.insert)) if d.halign or d.valign else None,
            tuple(round(v, 9) for v in ezdxf.math.Vec3(d.extrusion).normalize()))


def check(original, saved):
    doc = ezdxf.readfile(saved)
    problems = []
    if doc.audit().has_errors:
        problems.append("ezdxf's audit found errors")
    want = [signature(e) for e in ezdxf.readfile(original).modelspace().query("TEXT")]
    got = [signature(e) for e in doc.modelspace().query("TEXT")]
    if got != want:
        problems.append(f"texts {got}, not {want}")
    return kvpeer.report(["FAILED " + p for p in problems])


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit(check(sys.argv[2], sys.argv[3]))
