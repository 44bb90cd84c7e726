"""Checks a SAT file written from a drawing's solids with ezdxf's ACIS
module: the file holds as many bodies as the drawing holds 3D solids, and
their volumes are the volumes of the drawing's solids, as ezdxf reads both.

usage: check_sat_export.py DRAWING.dxf EXPORTED.sat
"""
import os
import sys

import ezdxf
from ezdxf.acis import api as acis

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402
from kvpeer import ezdxf_layout, ezdxf_volume  # noqa: E402


def main():
    doc = ezdxf.readfile(sys.argv[1])
    drawn = sorted(ezdxf_volume(body) for e in doc.modelspace().query("3DSOLID") for body in acis.load_dxf(e))
    with open(sys.argv[2]) as f:
        lines = f.read().splitlines()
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
