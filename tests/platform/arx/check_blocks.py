"""Checks a drawing we saved against the block drawing it came from, with
ezdxf: no audit error, every reference names a block the file defines, the
blocks with their base points and entities, and the references of model
space with their placement and attributes.

usage: check_blocks.py ORIGINAL SAVED [--imported N]

With --imported N the saved drawing had ORIGINAL imported N times into a
drawing of its own: model space holds N copies of every reference, each
block once, and what the host leaves out of an import (attribute
definitions and attributes) is not looked for.
"""
import os
import sys

import ezdxf
import ezdxf.math

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import kvpeer  # noqa: E402


def rounded(values):
    return tuple(round(float(v), 9) for v in values)


def signature(e, imported):
    kind = e.dxftype()
    common = (kind, e.dxf.layer, e.dxf.color)
    if kind == "LINE":
        return common + (rounded(e.dxf.start), rounded(e.dxf.end))
    if kind == "CIRCLE":
        return common + (rounded(e.dxf.center), round(e.dxf.radius, 9))
    if kind == "POINT":
        return common + (rounded(e.dxf.location),)
    if kind == "LWPOLYLINE":
        return common + (tuple(rounded(p) for p in e.get_points("xyb")), e.closed)
    if kind == "ATTDEF":
        return common + (e.dxf.tag,)
    if kind == "INSERT":
        attribs = () if imported else tuple((a.dxf.tag, a.dxf.text) for a in e.attribs)
        return common + (e.dxf.name, rounded(e.dxf.insert), round(e.dxf.xscale, 9), round(e.dxf.yscale, 9),
                         round(e.dxf.zscale, 9), round(e.dxf.rotation % 360, 9), rounded(ezdxf.math.Vec3(e.dxf.extrusion).normalize()),
                         attribs)
    return common


def contents(layout, imported):
    return [signature(e, imported) for e in layout if not (imported and e.dxftype() == "ATTDEF")]


def main():
    original = ezdxf.readfile(sys.argv[1])
    saved = ezdxf.readfile(sys.argv[2])
    copies = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--imported" else 0
    imported = copies > 0
    problems = []
    auditor = saved.audit()
    if auditor.has_errors:
        problems.append("audit: " + "; ".join(str(e.message) for e in auditor.errors))
    for layout in saved.layouts_and_blocks():
        for e in layout:
            if e.dxftype() == "INSERT" and e.dxf.name not in saved.blocks:
                problems.append(f"INSERT {e.dxf.handle} names the missing block {e.dxf.name}")
    handles = [e.dxf.handle for e in saved.entitydb.values()]
    if len(handles) != len(set(handles)):
        problems.append("handles repeat")
    for block in original.blocks:
        if block.name.startswith("*"):
            continue
        if block.name not in saved.blocks:
            problems.append(f"block {block.name} is missing")
            continue
        copy = saved.blocks.get(block.name)
        if rounded(copy.block.dxf.base_point) != rounded(block.block.dxf.base_point):
            problems.append(f"block {block.name}: base point {copy.block.dxf.base_point}")
        if contents(copy, imported) != contents(block, imported):
            problems.append(f"block {block.name} holds {contents(copy, imported)}, "
                            f"not {contents(block, imported)}")
    expected = contents(original.modelspace(), imported) * max(copies, 1)
    found = contents(saved.modelspace(), imported)
    if found != expected:
        problems.append(f"model space holds {found}, not {expected}")
    return kvpeer.report(["FAILED " + p for p in problems])


if __name__ == "__main__":
    sys.exit(main())
