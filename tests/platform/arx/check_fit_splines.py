"""Checks the host's cubic splines through fit points against ezdxf's
fit_points_to_cad_cv, which follows the same construction: the same
control points (within 1e-9 of the curve's size) and the same knots once
both are scaled to run from 0 to 1.

usage: check_fit_splines.py CASES.json

CASES.json is a list of {"fit": [[x, y, z], ...], "tangents": null or
[[x, y, z], [x, y, z]], "control": [[x, y, z], ...], "knots": [...]}.
"""
import json
import sys

from ezdxf.math import Vec3, fit_points_to_cad_cv


def main():
    problems = []
    for n, case in enumerate(json.load(open(sys.argv[1]))):
        fit = [Vec3(p) for p in case["fit"]]
        spline = fit_points_to_cad_cv(fit, tangents=case["tangents"])
        expected = list(spline.control_points)
        ours = [Vec3(p) for p in case["control"]]
        size = max(p.magnitude for p in fit) or 1.0
        if len(ours) != len(expected):
            problems.append("case %d: %d control points, ezdxf %d" % (n, len(ours), len(expected)))
            continue
        worst = max(a.distance(b) for a, b in zip(ours, expected))
        if worst > 1e-9 * size:
            problems.append("case %d: control points differ by %g" % (n, worst))
        knots, theirs = case["knots"], list(spline.knots())
        scale = lambda k: [(v - k[0]) / (k[-1] - k[0]) for v in k]
        if len(knots) != len(theirs) or max(abs(a - b) for a, b in zip(scale(knots), scale(theirs))) > 1e-12:
            problems.append("case %d: knots %s, ezdxf %s" % (n, knots, theirs))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
