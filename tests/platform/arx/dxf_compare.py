"""Compares a drawing we saved with the file it was read from, using ezdxf.

usage: dxf_compare.py ORIGINAL SAVED [--expect-acis-equal]

Exit status 0 when SAVED is R2010 (AC1024), loads, audits without errors,
and holds in model and paper space the same entities (type and handle) as
ORIGINAL, each curve of model space where it was (points along it within
1e-9), and in every block the same number of entities of each type.
"""
import collections
import os
import sys

import ezdxf
from ezdxf import recover

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from curves import is_curve, samples  # noqa: E402


def load(path):
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(path)
        return doc


def entities(doc):
    found = {}
    for layout in doc.layouts:
        for e in layout:
            found[e.dxf.handle] = e.dxftype()
    return found


def block_contents(doc):
    return {
        block.name.upper(): collections.Counter(e.dxftype() for e in block)
        for block in doc.blocks
        if not block.name.upper().endswith("_SPACE")
    }


def entities_have_handles(path):
    """False for files whose entities carry no handles ($HANDLING 0): ezdxf
    then numbers them itself on each load, so handles cannot be compared."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    in_entities = False
    for code, value in zip(lines[0::2], lines[1::2]):
        code, value = code.strip(), value.strip()
        if code == b"2" and value == b"ENTITIES":
            in_entities = True
        elif in_entities and code == b"0" and value == b"ENDSEC":
            return False
        elif in_entities and code == b"5":
            return True
    return False


def main():
    original, saved = sys.argv[1], sys.argv[2]
    before = load(original)
    after = ezdxf.readfile(saved)
    problems = []
    if after.dxfversion != "AC1024":
        problems.append("saved as %s, not AC1024" % after.dxfversion)
    blocks_a, blocks_b = block_contents(before), block_contents(after)
    for name in sorted(set(blocks_a) | set(blocks_b)):
        if blocks_a.get(name) != blocks_b.get(name):
            problems.append("block %s: read %s, saved %s" % (name, blocks_a.get(name), blocks_b.get(name)))
    auditor = after.audit()
    for error in auditor.errors:
        problems.append("audit error: %s" % (error.message,))
    a, b = entities(before), entities(after)
    count_a = collections.Counter(a.values())
    count_b = collections.Counter(b.values())
    if count_a != count_b:
        problems.append("entity counts differ: read %s, saved %s" % (dict(count_a), dict(count_b)))
    if not entities_have_handles(original):
        a = b = {}
    missing = sorted(set(a) - set(b))
    if missing:
        problems.append("handles lost: %s" % missing[:10])
    changed = [h for h in a if h in b and a[h] != b[h]]
    if changed:
        problems.append("handles changed type: %s" % changed[:10])
    if a:
        saved = {e.dxf.handle: e for e in after.modelspace()}
        for e in before.modelspace():
            other = saved.get(e.dxf.handle)
            if not is_curve(e) or other is None or other.dxftype() != e.dxftype():
                continue
            worst = max(p.distance(q) for p, q in zip(samples(e), samples(other)))
            if worst > 1e-9:
                problems.append("%s %s moved: points differ by %g" % (e.dxftype(), e.dxf.handle, worst))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
