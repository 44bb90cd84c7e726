"""Checks the host's curve queries against ezdxf's evaluation of the same
curves: each point the host gives at a parameter is the point ezdxf gives
where the host's parameter says (a line by length, a circle or arc by
angle, an ellipse by its eccentric anomaly, a polyline by vertex, a spline
by its knots, a ray or construction line by length along its direction);
lengths agree, and closed curves end where they start.

usage: check_host_curves.py DRAWING HOST.json

HOST.json maps each curve's handle to {"start", "end": parameters or null,
"points": [[parameter, x, y, z], ...], "length": length at the end or null,
"closed": bool}.
"""
import json
import math
import sys

from ezdxf.math import Vec3

from curves import is_curve, load, pieces

TOLERANCE = 1e-9


def expected_point(e, start, end, t):
    kind = e.dxftype()
    if kind == "LINE":
        a, b = Vec3(e.dxf.start), Vec3(e.dxf.end)
        return a + (b - a).normalize() * t if not a.isclose(b) else a
    if kind in ("CIRCLE", "ARC"):
        return next(iter(e.vertices([math.degrees(t)])))
    if kind == "ELLIPSE":
        return next(iter(e.vertices([t])))
    if kind in ("RAY", "XLINE"):
        return Vec3(e.dxf.start) + Vec3(e.dxf.unit_vector).normalize() * t
    if kind == "SPLINE":
        # Fit-point splines may run over other knot values than ezdxf's; the
        # shape is the same over the same fraction of the domain.
        return pieces(e)[0]((t - start) / (end - start))
    segments = pieces(e)
    i = min(int(math.floor(t)), len(segments) - 1)
    return segments[i](t - i)


def length_of(curve_pieces, steps=4096):
    """Arc length by chords, with one Richardson step."""
    def chords(n):
        return sum((p(i / n) - p((i - 1) / n)).magnitude for p in curve_pieces for i in range(1, n + 1))
    coarse, fine = chords(steps // 2), chords(steps)
    return (4 * fine - coarse) / 3


def main():
    doc = load(sys.argv[1])
    host = json.load(open(sys.argv[2]))
    problems = []
    for e in doc.modelspace():
        if not is_curve(e):
            continue
        h = e.dxf.handle
        if h not in host:
            problems.append("%s %s: no host answers" % (e.dxftype(), h))
            continue
        answers = host[h]
        start, end = answers["start"], answers["end"]
        for t, x, y, z in answers["points"]:
            gap = Vec3(x, y, z).distance(expected_point(e, start, end, t))
            if gap > TOLERANCE:
                problems.append("%s %s: the point at %g is %g off" % (e.dxftype(), h, t, gap))
        if answers["length"] is not None:
            expected = length_of(pieces(e))
            if abs(answers["length"] - expected) > 1e-7 * max(1.0, expected):
                problems.append("%s %s: length %.12g, ezdxf's %.12g" % (e.dxftype(), h, answers["length"], expected))
        if answers["closed"]:
            first, last = answers["points"][0], answers["points"][-1]
            if Vec3(first[1:]).distance(Vec3(last[1:])) > TOLERANCE:
                problems.append("%s %s: closed but ends elsewhere" % (e.dxftype(), h))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
