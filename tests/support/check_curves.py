"""Checks with ezdxf that the curves of a drawing the host saved are the
curves it read: the same handles and types, and points along each (ezdxf's
own evaluation) within 1e-9; and the saved file audits clean.

usage: check_curves.py ORIGINAL SAVED
"""
import sys

from curves import is_curve, load, pieces, samples

TOLERANCE = 1e-9


def main():
    before, after = load(sys.argv[1]), load(sys.argv[2])
    problems = ["audit error: %s" % err.message for err in after.audit().errors]
    saved = {e.dxf.handle: e for e in after.modelspace()}
    checked = 0
    for e in before.modelspace():
        if not is_curve(e):
            continue
        other = saved.get(e.dxf.handle)
        if other is None or other.dxftype() != e.dxftype():
            problems.append("%s %s: saved as %s" % (e.dxftype(), e.dxf.handle, other and other.dxftype()))
            continue
        if len(pieces(e)) != len(pieces(other)):
            problems.append("%s %s: %d pieces read, %d saved" % (e.dxftype(), e.dxf.handle, len(pieces(e)),
                                                                 len(pieces(other))))
            continue
        worst = max(a.distance(b) for a, b in zip(samples(e), samples(other)))
        if worst > TOLERANCE:
            problems.append("%s %s: points differ by %g" % (e.dxftype(), e.dxf.handle, worst))
        checked += 1
    if checked == 0:
        problems.append("no curve found in %s" % sys.argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
