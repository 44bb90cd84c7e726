#!/usr/bin/python3
"""KVUnion, KVSubtract and KVIntersect in cadhost with curved 3D solids,
read back by ezdxf.

- Closed forms: two cylinders crossing at right angles (Steinmetz) and a
  sphere with a cylindrical hole through it (a napkin ring), within the
  chord error of the division FACETRES names; as solids (Result 0) and as
  meshes (Result 1), whose face count grows with the Facetres setting;
  past 32767 faces the oversized export takes over (admesh reads its STL).
- Every curved solid of the sample SAT files and drawings with a polyface
  box over a corner of it: the union less the box is the difference, and
  the intersection and the difference make the solid.

usage: curved_peer.py CADHOST MODULE SAMPLES
"""
import math
import os
import re
import subprocess
import sys
import tempfile
from collections import Counter

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402
import sat_solids  # noqa: E402

CADHOST, MODULE, SAMPLES = sys.argv[1:4]
checks = kvpeer.Checks()
HOST_FACETRES = 0.5  # the host's FACETRES in a new drawing


def add_sat(msp, lines, layer):
    solid = msp.add_3dsolid(dxfattribs={"layer": layer})
    solid.sat = lines
    return solid


def run(work, doc, script, result=0, facetres=0.5, limit=0):
    """Runs the script on the drawing; returns (exit status, output, the
    saved drawing's entities that the source did not hold, by layer)."""
    source, saved, reg = (os.path.join(work, n) for n in ("source.dxf", "saved.dxf", "registry.reg"))
    doc.saveas(source)
    before = {e.dxf.handle for e in doc.modelspace()}
    kvpeer.registry(reg, result, limit, facetres)
    rc, out = kvpeer.run_cadhost(CADHOST, MODULE, source, script, saved, reg)
    made = {}
    if os.path.exists(saved):
        for entity in ezdxf.readfile(saved).modelspace():
            if entity.dxf.handle not in before:
                made.setdefault(entity.dxf.layer, []).append(entity)
    return rc, out, made


def measured(made, layer):
    """(volume, face count, closed) of the one result on the layer."""
    entities = made.get(layer, [])
    if len(entities) != 1:
        return float("nan"), 0, False
    mesh = kvpeer.surface(entities[0])
    return kvpeer.volume(mesh), len(mesh.faces), closed_and_oriented(mesh)


def closed_and_oriented(mesh):
    """Every edge, on exact coordinates, run once each way. (ezdxf's own
    diagnosis welds points closer than its precision, which closes slivers
    that a Boolean result rightly holds.)"""
    runs = Counter()
    for face in mesh.faces:
        points = [tuple(mesh.vertices[i]) for i in face]
        for k, p in enumerate(points):
            runs[p, points[(k + 1) % len(points)]] += 1
    return bool(runs) and all(n == 1 and runs.get((b, a)) == 1 for (a, b), n in runs.items())


def three_commands(doc, a, b):
    """Three copies of a and b on layers U, D and I; the script that unites,
    subtracts (a less b) and intersects them."""
    msp = doc.modelspace()
    handles = {}
    for layer in "UDI":
        doc.layers.add(layer)
        handles[layer] = (a(msp, layer).dxf.handle, b(msp, layer).dxf.handle)
    u, d, i = handles["U"], handles["D"], handles["I"]
    return f"KVUnion\n{u[0]} {u[1]}\n\nKVSubtract\n{d[0]}\n\n{d[1]}\n\nKVIntersect\n{i[0]} {i[1]}\n\n"


def closed_forms(work):
    r, length = 2.0, 10.0
    along_x = sat_solids.cylinder([-length / 2, 0, 0], [1, 0, 0], r, length)
    along_y = sat_solids.cylinder([0, -length / 2, 0], [0, 1, 0], r, length)
    cylinder = sat_solids.cylinder_volume(r, length)
    steinmetz = 16 / 3 * r ** 3
    expected = {"U": 2 * cylinder - steinmetz, "D": cylinder - steinmetz, "I": steinmetz}

    big, hole = 5.0, 2.0
    ball = sat_solids.sphere([0, 0, 0], big)
    drill = sat_solids.cylinder([0, 0, -2 * big], [0, 0, 1], hole, 4 * big)
    ring = 4 / 3 * math.pi * (big * big - hole * hole) ** 1.5

    for result in (0, 1):
        doc = ezdxf.new("R2010")
        script = three_commands(doc, lambda m, l: add_sat(m, along_x, l), lambda m, l: add_sat(m, along_y, l))
        doc.layers.add("R")
        add_sat(doc.modelspace(), ball, "R")
        ring_handles = [e.dxf.handle for e in doc.modelspace().query('3DSOLID[layer=="R"]')]
        add_sat(doc.modelspace(), drill, "0")
        drill_handle = doc.modelspace().query('3DSOLID[layer=="0"]')[0].dxf.handle
        script += f"KVSubtract\n{ring_handles[0]}\n\n{drill_handle}\n\n"
        rc, out, made = run(work, doc, script, result=result)
        label = f"closed forms, Result {result}"
        checks(f"{label}: four commands", rc == 0 and "Failure" not in out, out[-3000:])
        kind = "3DSOLID" if result == 0 else "POLYLINE"
        checks(f"{label}: results are {kind}",
               all(e.dxftype() == kind for es in made.values() for e in es), {k: len(v) for k, v in made.items()})
        # Every curved face is divided into n segments per turn with its
        # points on the surface: the volumes fall short of the exact ones by
        # at most a few times an inscribed polygon's shortfall.
        n = sat_solids.segments_per_turn(HOST_FACETRES)
        slack = 3 * sat_solids.polygon_shortfall(n)
        for layer, exact in list(expected.items()) + [("R", ring)]:
            volume, faces, closed = measured(made, layer)
            checks(f"{label}, {layer}: closed", closed and faces > 0, (faces, closed))
            checks(f"{label}, {layer}: volume {volume} against {exact}",
                   abs(volume - exact) <= slack * max(exact, cylinder), (volume, exact, slack))

    # As meshes the division follows the Facetres setting: more faces, a
    # volume nearer the exact one.
    previous = None
    for facetres in (0.5, 2.0, 5.0):
        doc = ezdxf.new("R2010")
        script = three_commands(doc, lambda m, l: add_sat(m, along_x, l), lambda m, l: add_sat(m, along_y, l))
        rc, out, made = run(work, doc, script, result=1, facetres=facetres)
        volume, faces, _ = measured(made, "U")
        checks(f"Facetres {facetres}: union made", rc == 0 and faces > 0, out[-2000:])
        n = sat_solids.segments_per_turn(facetres)
        checks(f"Facetres {facetres}: union volume {volume}",
               abs(volume - expected["U"]) <= 3 * sat_solids.polygon_shortfall(n) * cylinder, volume)
        if previous:
            checks(f"Facetres {facetres}: more faces ({faces} after {previous[0]})", faces > previous[0])
            checks(f"Facetres {facetres}: nearer ({volume} after {previous[1]})",
                   abs(volume - expected["U"]) < abs(previous[1] - expected["U"]))
        previous = (faces, volume)

    # Finer still, the ring's mesh no longer fits a polyface: Limit 2 writes
    # it where the script says.
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    ball_handle = add_sat(msp, ball, "0").dxf.handle
    drill_handle = add_sat(msp, drill, "0").dxf.handle
    stl = os.path.join(work, "ring.stl")
    rc, out, made = run(work, doc, f"KVSubtract\n{ball_handle}\n\n{drill_handle}\n\n{stl}\n\n",
                        result=1, facetres=3.0, limit=2)
    counts = re.findall(r"the resulting mesh \((\d+) vertices and (\d+) faces\)", out)
    checks("oversized ring: the message", rc == 0 and len(counts) == 1 and int(counts[0][1]) > 32767, out[-2000:])
    admesh = subprocess.run(["admesh", stl], capture_output=True, text=True).stdout
    facets = re.search(r"Number of facets\s*:\s*(\d+)", admesh)
    volume = re.search(r"Volume\s*:\s*([0-9.eE+-]+)", admesh)
    checks("oversized ring: admesh reads every face",
           counts and facets and int(facets.group(1)) == int(counts[0][1]), admesh)
    checks("oversized ring: admesh's volume", volume and abs(float(volume.group(1)) - ring) < 0.01 * ring, admesh)


def sample_solids():
    """(name, SAT lines) of every curved solid in the samples."""
    found = []
    folder = os.path.join(SAMPLES, "sat")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), newline=None) as f:
            lines = f.read().splitlines()
        # A file of several bodies is an assembly whose parts fill each
        # other's holes; a 3D solid holds one body.
        bodies = sum(1 for line in lines if re.match(r"(-\d+ )?body ", line))
        if bodies == 1 and any(re.search(r"\b(cone|sphere|torus|spline)-surface\b", line) for line in lines):
            found.append((name, lines))
    folder = os.path.join(SAMPLES, "dxf")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".dxf") or "r12" in name:
            continue
        for entity in ezdxf.readfile(os.path.join(folder, name)).modelspace().query("3DSOLID"):
            lines = list(entity.acis_data)
            if any(re.search(r"\b(cone|sphere|torus)-surface\b", line) for line in lines):
                found.append((f"{name} {entity.dxf.handle}", lines))
    return found


def samples(work):
    solids = sample_solids()
    checks("curved samples found", len(solids) >= 10, [n for n, _ in solids])
    for name, lines in solids:
        # The solid alone, from its intersection with a box around
        # everything: its volume and extents at the host's FACETRES.
        doc = ezdxf.new("R2010")
        msp = doc.modelspace()
        doc.layers.add("S")
        first = add_sat(msp, lines, "S").dxf.handle
        second = kvpeer.add_polyface(msp, kvpeer.box(-1e4, -1e4, -1e4, 1e4, 1e4, 1e4), layer="0").dxf.handle
        rc, out, made = run(work, doc, f"KVIntersect\n{first} {second}\n\n")
        whole, faces, closed = measured(made, "S")
        checks(f"{name}: read and faceted", rc == 0 and closed and whole > 0, out[-2000:])
        if not whole > 0:
            continue
        points = [v for e in made["S"] for v in kvpeer.surface(e).vertices]
        lo = [min(p[k] for p in points) for k in range(3)]
        hi = [max(p[k] for p in points) for k in range(3)]
        middle = [(lo[k] + hi[k]) / 2 for k in range(3)]
        # A box from the middle of the solid past its far corner.
        cut = kvpeer.box(*middle, *(hi[k] + 0.25 * (hi[k] - lo[k]) + 1e-3 for k in range(3)))
        cut_volume = kvpeer.volume(cut)
        doc = ezdxf.new("R2010")
        script = three_commands(doc, lambda m, l: add_sat(m, lines, l),
                                lambda m, l: kvpeer.add_polyface(m, cut, layer=l))
        rc, out, made = run(work, doc, script)
        checks(f"{name}: three commands", rc == 0 and "Failure" not in out, out[-2000:])
        union, difference, common = (measured(made, layer) for layer in "UDI")
        for layer, (volume, faces, closed) in zip("UDI", (union, difference, common)):
            checks(f"{name}, {layer}: closed with a volume", closed and faces > 0 and volume > 0,
                   (volume, faces, closed))
        tolerance = 1e-6 * (whole + cut_volume)
        checks(f"{name}: union less the box is the difference",
               abs(union[0] - cut_volume - difference[0]) <= tolerance, (union[0], cut_volume, difference[0]))
        checks(f"{name}: intersection and difference make the solid",
               abs(common[0] + difference[0] - whole) <= tolerance, (common[0], difference[0], whole))


with tempfile.TemporaryDirectory() as work:
    closed_forms(work)
    samples(work)
sys.exit(checks.report())
