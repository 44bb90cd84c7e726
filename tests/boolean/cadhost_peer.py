#!/usr/bin/python3
"""KVUnion, KVSubtract and KVIntersect in cadhost on drawings that ezdxf
builds, read back by ezdxf; the oversized export read by admesh, assimp and
rhino3dm; settings saved by KVOptions between two runs.

usage: cadhost_peer.py CADHOST MODULE PEER_FOLDER
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.render import MeshBuilder, forms

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from kvpeer import box, registry, volume  # noqa: E402
import kvpeer  # noqa: E402

CADHOST, MODULE, PEER = sys.argv[1:4]
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def run(drawing, script, saved, reg):
    return kvpeer.run_cadhost(CADHOST, MODULE, drawing, script, saved, reg, timeout=600)


def result_mesh(entity):
    """The entity's surface as one welded mesh, for a polyface or a 3D solid."""
    if entity.dxftype() == "3DSOLID":
        mesh = MeshBuilder()
        for body in acis.load_dxf(entity):
            for part in acis.mesh_from_body(body):
                mesh.add_mesh(mesh=part)
    else:
        mesh = MeshBuilder.from_polyface(entity)
    return mesh.optimize_vertices(9)


def add_polyface(msp, mesh, layer, color):
    return kvpeer.add_polyface(msp, mesh, layer=layer, color=color)


def add_solid(msp, mesh, layer, color):
    return kvpeer.add_solid(msp, mesh, layer=layer, color=color)


def add_torus(msp, center, major, minor, m, n, layer, color):
    """A torus as a polygon mesh, and the volume its quads enclose."""
    grid = kvpeer.add_polymesh(msp, kvpeer.torus_grid(center, major, minor, m, n), layer=layer, color=color)
    return grid, abs(volume(kvpeer.surface(grid)))


def timed(label, started=[time.time()]):
    now = time.time()
    print(f"{label}: {now - started[0]:.1f} s", flush=True)
    started[0] = now


with tempfile.TemporaryDirectory() as work:
    reg = os.path.join(work, "registry.reg")
    source = os.path.join(work, "in.dxf")
    saved = os.path.join(work, "out.dxf")

    # Three pairs on their own layers and colours; the expected volumes are
    # exact (boxes) or the faceted volume of the part that survives whole.
    doc = ezdxf.new("R2010")
    for name, color in (("A", 1), ("B", 2), ("C", 3), ("D", 4), ("E", 6)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()
    u1 = add_polyface(msp, box(-2, -2, -2, 2, 2, 2), "A", 30)
    u2 = add_polyface(msp, box(0, 1, 1, 6, 4, 4), "B", 40)
    s1 = add_solid(msp, box(-20, -20, -5, 20, 20, 5), "C", 50)
    s2, torus_volume = add_torus(msp, (0, 0, 0), 9.0, 3.0, 32, 16, "D", 60)
    sphere = forms.sphere(count=32, stacks=16, radius=7.0, quads=True).translate(50, 0, 0)
    i1 = add_polyface(msp, sphere, "E", 70)
    i2 = add_solid(msp, box(40, -10, -10, 60, 10, 10), "A", 80)
    sphere_volume = abs(volume(MeshBuilder.from_builder(sphere)))
    doc.saveas(source)
    h = {name: e.dxf.handle for name, e in (("u1", u1), ("u2", u2), ("s1", s1), ("s2", s2), ("i1", i1), ("i2", i2))}

    registry(reg, 2, 0)
    line = msp.add_line((0, 0, 0), (1, 1, 1)).dxf.handle
    doc.saveas(source)
    # Refusals typed at cadhost's prompts: one line each, the drawing kept.
    refusals = [
        ("cancelled", "KVUnion\n^C\n", "Failure [Command cancelled]\n", None),
        ("only a line", f"KVIntersect\n{line}\n\n", "1 object(s) were filtered out\nFailure [Command cancelled]\n", None),
        ("one object", f"KVUnion\n{h['u1']}\n\n", "Failure [Please select more than one mesh or solid]\n", None),
        ("first subtract prompt cancelled", "KVSubtract\n^C\n", "Failure [Command cancelled]\n",
         "Select meshes and solids to subtract: "),
        ("disjoint", f"KVIntersect\n{h['u1']} {h['i1']}\n\n",
         "Failure [Objects do not have a common intersection]\n", None),
    ]
    for name, script, printed, never in refusals:
        rc, out = run(source, script, saved, reg)
        kept = sorted(e.dxf.handle for e in ezdxf.readfile(saved).modelspace())
        check(name + " kept", rc == 0 and kept == sorted(list(h.values()) + [line]), kept)
        check(name + " printed", out.count("Failure [") == 1 and printed in out, out)
        if never:
            check(name + " never asks", never not in out, out)
    msp.delete_entity(msp.query("LINE").first)
    doc.saveas(source)

    script = (f"KVUnion\n{h['u1']} {h['u2']}\n\nKVSubtract\n{h['s1']}\n\n{h['s2']}\n\n"
              f"KVIntersect\n{h['i1']} {h['i2']}\n\n")
    timed("three pairs built")
    rc, out = run(source, script, saved, reg)
    timed("three commands run")
    check("run", rc == 0 and "Failure" not in out, out)
    result = ezdxf.readfile(saved)
    auditor = result.audit()
    check("audit", not auditor.has_errors, [str(e) for e in auditor.errors])
    remaining = {e.dxf.handle: e for e in result.modelspace()}
    check("selected gone", not set(h.values()) & set(remaining), sorted(remaining))
    check("three results", len(remaining) == 3, sorted(remaining))
    expected = [  # kind, layer, colour, volume
        ("POLYLINE", "A", 30, 64.0 + 54.0 - 2.0 * 1.0 * 1.0),
        ("3DSOLID", "C", 50, 40.0 * 40.0 * 10.0 - torus_volume),
        ("POLYLINE", "E", 70, sphere_volume),
    ]
    for entity, (kind, layer, color, vol) in zip(remaining.values(), expected):
        name = f"{kind} on {layer}"
        check(name + " kind", entity.dxftype() == kind and (kind != "POLYLINE" or entity.is_poly_face_mesh),
              entity.dxftype())
        check(name + " layer and colour", (entity.dxf.layer, entity.dxf.color) == (layer, color),
              (entity.dxf.layer, entity.dxf.color))
        mesh = result_mesh(entity)
        diagnose = mesh.diagnose()
        check(name + " closed", diagnose.is_closed_surface and not diagnose.is_edge_balance_broken)
        check(name + " volume", abs(volume(mesh) / vol - 1.0) < 1e-6, (volume(mesh), vol))

    timed("three results checked")
    # A Boolean command reads the settings when it starts: a KVOptions OK in
    # between applies from the next run on.
    registry(reg, 0, 0)
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    pairs = [(add_polyface(msp, box(0, 0, 0, 2, 2, 2), "0", 1), add_polyface(msp, box(1, 1, 1, 3, 3, 3), "0", 2)),
             (add_polyface(msp, box(10, 0, 0, 12, 2, 2), "0", 1),
              add_polyface(msp, box(11, 1, 1, 13, 3, 3), "0", 2))]
    doc.saveas(source)
    a, b = ([e.dxf.handle for e in pair] for pair in pairs)
    rc, out = run(source, f"KVUnion\n{a[0]} {a[1]}\n\nKVOptions\nMesh\nOK\nKVUnion\n{b[0]} {b[1]}\n\n", saved, reg)
    kinds = [e.dxftype() for e in ezdxf.readfile(saved).modelspace()]
    check("settings between runs", rc == 0 and kinds == ["3DSOLID", "POLYLINE"], f"{kinds}\n{out}")

    # Oversized: two closed meshes of about 30000 faces each (polyface meshes:
    # ezdxf takes minutes to write solids this size); their union as a mesh
    # does not fit a polyface, and Limit 2 exports it where the script says.
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    big1 = add_polyface(msp, forms.sphere(count=240, stacks=125, radius=10.0, quads=True), "0", 1)
    big2 = add_polyface(msp, forms.sphere(count=240, stacks=125, radius=9.0, quads=True).translate(7, 1, 2), "0", 2)
    doc.saveas(source)
    timed("big meshes built")
    pair = f"{big1.dxf.handle} {big2.dxf.handle}"
    registry(reg, 1, 2)
    stl, obj, dm = (os.path.join(work, "Union " + n) for n in ("mesh.stl", "mesh.OBJ", "mesh.3dm"))
    script = (f"KVUnion\n{pair}\n\n{stl}\n\nKVUnion\n{pair}\n\n{obj}\nKVUnion\n{pair}\n\n{dm}\n\n"
              f"KVUnion\n{pair}\n\n{os.path.join(work, 'mesh.dxf')}\n")
    rc, out = run(source, script, saved, reg)
    timed("four exports run")
    counts = re.findall(r"the resulting mesh \((\d+) vertices and (\d+) faces\)", out)
    check("oversized messages", len(counts) == 4 and len(set(counts)) == 1, out)
    vertices, faces = (int(n) for n in counts[0]) if counts else (0, 0)
    check("oversized size", faces > 32767, counts)
    check("unsupported extension", "Unsupported file extension 'dxf'" in out, out)
    check("selected stay", sorted(e.dxf.handle for e in ezdxf.readfile(saved).modelspace())
          == sorted([big1.dxf.handle, big2.dxf.handle]))

    figures, admesh = kvpeer.admesh(stl)
    check("admesh", figures.get("Number of facets") == faces, admesh)

    assimp = subprocess.run(["assimp", "info", obj], capture_output=True, text=True).stdout
    found = {k: int(v) for k, v in re.findall(r"^(Vertices|Faces):\s+(\d+)", assimp, re.M)}
    check("assimp", found.get("Faces") == faces, assimp)

    node = subprocess.run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "libs", "qdlib",
                                                "read_3dm.js"), dm],
                          capture_output=True, text=True, env=dict(os.environ, NODE_PATH=os.path.join(PEER, "node_modules")))
    try:
        read = json.loads(node.stdout)
    except ValueError:
        read = {"error": node.stdout + node.stderr}
    check("rhino3dm", read.get("vertices") == vertices and read.get("faces") == faces, read)

for failure in failures:
    print("FAILED", failure)
print("ok" if not failures else f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
