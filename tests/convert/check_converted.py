"""Checks with ezdxf that curves read into openNURBS and written back as
new entities lie where the originals were: every point sampled along an
original (ezdxf's own evaluation) lies within 1e-9 of the entities written
for it, and every point sampled along those lies within 1e-9 of the
original. A 2D polyline is read as the polyline of its vertices, its
bulges left out, and is compared with that. The written drawing audits
clean.

usage: check_converted.py ORIGINAL WRITTEN MAPPING.json

MAPPING.json maps each original handle to the handles written for it.
"""
import json
import os
import sys

from ezdxf.math import Vec3

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402
from curves import distance, is_curve, load, pieces  # noqa: E402

TOLERANCE = 1e-9


def read_pieces(e):
    """What the readers make of the entity."""
    if e.dxftype() == "POLYLINE" and e.is_2d_polyline:
        z = Vec3(e.dxf.elevation).z
        points = [Vec3(Vec3(v.dxf.location).x, Vec3(v.dxf.location).y, z) for v in e.vertices]
        if e.is_closed:
            points.append(points[0])
        return [lambda u, a=a, b=b: a + (b - a) * u for a, b in zip(points, points[1:])]
    return pieces(e)


def main():
    original, written = load(sys.argv[1]), load(sys.argv[2])
    mapping = json.load(open(sys.argv[3]))
    problems = ["audit error: %s" % err.message for err in written.audit().errors]
    by_handle = {e.dxf.handle: e for e in written.modelspace()}
    checked = 0
    for e in original.modelspace():
        name = "%s %s" % (e.dxftype(), e.dxf.handle)
        new = [by_handle.get(h) for h in mapping.get(e.dxf.handle, [])]
        if not new or None in new:
            problems.append("%s: nothing written for it" % name)
            continue
        if e.dxftype() == "POINT":
            if len(new) != 1 or Vec3(new[0].dxf.location).distance(Vec3(e.dxf.location)) > TOLERANCE:
                problems.append("%s: written elsewhere" % name)
            continue
        if not is_curve(e):
            continue
        mine = read_pieces(e)
        theirs = [p for n in new for p in pieces(n)]
        samples = lambda ps: [p(i / 16) for p in ps for i in range(17)]
        away = max(distance(q, theirs) for q in samples(mine))
        back = max(distance(q, mine) for q in samples(theirs))
        if max(away, back) > TOLERANCE:
            problems.append("%s as %s: %g from what was written, %g back" %
                            (name, [n.dxftype() for n in new], away, back))
        checked += 1
    if checked == 0:
        problems.append("no curve compared")
    return kvpeer.report(problems)


if __name__ == "__main__":
    sys.exit(main())
