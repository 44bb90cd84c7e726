"""Checks a SAT file written from a drawing's solids with ezdxf's ACIS
module: the file holds as many bodies as the drawing holds 3D solids, and
their volumes are the volumes of the drawing's solids, as ezdxf reads both.
Curved bodies, kept exact, ezdxf does not measure: they are counted.

usage: check_sat_export.py DRAWING.dxf EXPORTED.sat
"""
import os
import re
import sys

import ezdxf
from ezdxf.acis import api as acis

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402
from kvpeer import ezdxf_layout, ezdxf_volume  # noqa: E402


def curved(lines):
    return any(re.search(r"\b(cone|sphere|torus|spline)-surface\b", line) for line in lines)


def body_count(lines):
    return sum(1 for line in lines if re.match(r"(-\d+ )?body ", line))


def main():
    doc = ezdxf.readfile(sys.argv[1])
    solids = [list(e.acis_data) for e in doc.modelspace().query("3DSOLID")]
    with open(sys.argv[2]) as f:
        lines = f.read().splitlines()
    if curved(lines):
        count = sum(body_count(text) for text in solids)
        problems = [] if body_count(lines) == count else [f"{body_count(lines)} bodies in the SAT file, {count} "
                                                           "in the drawing's solids"]
        return kvpeer.report(problems)
    drawn = sorted(ezdxf_volume(body) for text in solids for body in acis.load(ezdxf_layout(text)))
    exported = sorted(ezdxf_volume(body) for body in acis.load(ezdxf_layout(lines)))
    problems = []
    if len(drawn) != len(exported):
        problems.append(f"{len(exported)} bodies in the SAT file, {len(drawn)} solids in the drawing")
    for a, b in zip(drawn, exported):
        if abs(a - b) > 1e-9 * max(1.0, abs(a)):
            problems.append(f"volume {b!r} in the SAT file, {a!r} in the drawing")
    if not drawn:
        problems.append("the drawing holds no 3D solid")
    return kvpeer.report(problems)


if __name__ == "__main__":
    sys.exit(main())
