#!/usr/bin/python3
"""Double precision end to end in cadhost, judged by ezdxf: polyface meshes
far from the origin united into a solid (vertices within 1e-9 of the exact
ones) and into a mesh (within 1e-7 of the object's size), and the frame of
an AutoCAD drawing minus a box as a mesh, against the same subtraction kept
as a solid (SAT holds doubles).

usage: precision_peer.py CADHOST MODULE SAMPLES_FOLDER
"""
import math
import os
import sys
import tempfile

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.render import MeshBuilder

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402

CADHOST, MODULE, SAMPLES = sys.argv[1:4]
failures = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name, flush=True)
    if not condition:
        failures.append(f"{name}: {detail}")


def run(drawing, script, saved, result, work):
    """Runs the script with the Result setting given; the saved drawing."""
    reg = os.path.join(work, "registry.reg")
    kvpeer.registry(reg, result, 0)
    rc, out = kvpeer.run_cadhost(CADHOST, MODULE, drawing, script, saved, reg, timeout=600)
    check(f"cadhost runs ({script.split()[0]}, Result {result})", rc == 0 and "Failure" not in out, out)
    return ezdxf.readfile(saved)


def new_entity(before, after):
    added = [e for e in after.modelspace() if e.dxf.handle not in before]
    return added[0] if len(added) == 1 else None


def vertices(entity):
    """The result's vertices as ezdxf reads them: the SAT bodies' or the polyface's."""
    if entity is None:
        return []
    if entity.dxftype() == "3DSOLID":
        return [v for body in acis.load_dxf(entity) for part in acis.mesh_from_body(body)
                for v in part.vertices]
    return list(MeshBuilder.from_polyface(entity).vertices)


def box(lo, hi):
    return kvpeer.box(*lo, *hi)


def add_polyface(msp, mesh):
    return kvpeer.add_polyface(msp, mesh).dxf.handle


with tempfile.TemporaryDirectory() as work:
    source, saved = os.path.join(work, "in.dxf"), os.path.join(work, "out.dxf")

    # Two overlapping boxes [o, o+2] and [o+1, o+3]: every coordinate of their
    # union is one of o, o+1, o+2, o+3 on its axis. A float holds 1e6 + 0.1 as
    # 1000000.125 and 1e4 + 0.1 within 5e-4.
    for name, o in (("x = 1e6 + 0.1", (1e6 + 0.1, 0.1, 0.1)), ("1e4", (1e4 + 0.1, 1e4 + 0.1, 1e4 + 0.1))):
        doc = ezdxf.new("R2010")
        msp = doc.modelspace()
        a = add_polyface(msp, box(o, [c + 2 for c in o]))
        b = add_polyface(msp, box([c + 1 for c in o], [c + 3 for c in o]))
        doc.saveas(source)
        grid = [[c + d for d in range(4)] for c in o]
        size = 3 * math.sqrt(3)
        for result, kind, tolerance in ((0, "solid", 1e-9), (1, "mesh", 1e-7 * size)):
            after = run(source, f"KVUnion\n{a} {b}\n\n", saved, result, work)
            found = vertices(new_entity({a, b}, after))
            worst = max((min(abs(v[k] - g) for g in grid[k]) for v in found for k in range(3)),
                        default=math.inf)
            check(f"polyfaces at {name}, {kind} result within {tolerance:.3g}", worst <= tolerance,
                  f"{len(found)} vertices, worst {worst}")

    # The frame of the AutoCAD sample drawing (a thin planar 3D solid near
    # (3000, 14000)) minus a box across it, kept as a solid and made a mesh.
    doc = ezdxf.readfile(os.path.join(SAMPLES, "dxf", "libredwg_example_2010.dxf"))
    cutter = add_polyface(doc.modelspace(), box((3000, 13000, -3), (3400, 14000, 7)))
    doc.saveas(source)
    entities = {e.dxf.handle for e in doc.modelspace()}
    script = f"KVSubtract\n2E1\n\n{cutter}\n\n"
    solid = new_entity(entities, run(source, script, saved, 0, work))
    mesh = new_entity(entities, run(source, script, saved, 1, work))
    exact = vertices(solid)
    found = vertices(mesh)
    check("frame results", solid is not None and mesh is not None and exact and found)
    if exact and found:
        lo = [min(v[k] for v in exact) for k in range(3)]
        hi = [max(v[k] for v in exact) for k in range(3)]
        size = math.dist(lo, hi)
        worst = max(min((v - e).magnitude for e in exact) for v in found)
        check("frame minus a box, mesh within 1e-7 of its size", worst <= 1e-7 * size,
              f"worst {worst}, size {size}")

for failure in failures:
    print("FAILED", failure)
print("ok" if not failures else f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
