#!/usr/bin/python3
"""Booleans that touch, graze and nearly miss, run by KVUnion, KVSubtract and
KVIntersect in cadhost on drawings that ezdxf builds, with Result 0 (solid),
1 (mesh) and 2 (as the first object). Every result that ezdxf reads back from
the saved drawing must be a valid solid (closed, oriented, no face of zero
area, no crossing faces by CGAL's exact test) with the volume that CGAL's
exact kernel gives for the same operands; a command that fails must say so
and leave its operands as they were.

A solid the modeller cannot read (a surface with no B-spline data of its
own) fails every command that selects it and leaves the drawing as it was;
the curved solids of AutoCAD's sample drawing combine.

The named cases are the contacts that rounding breaks (spheres centred on
the faces and corners of a box, tangent spheres, a torus halved through its
axis, a ridge on or a hair into a face, boxes sharing an edge or a vertex, a
grid of spheres and boxes on integer coordinates), with all three settings;
with --stress N, N seeded random pairs of rotated, scaled and grid-aligned
boxes and spheres follow, a third with each setting, where a command may
fail but must then leave the drawing as it was.

usage: validity_peer.py CADHOST MODULE PROBE SAMPLES [--stress N] [--seed S]
"""
import argparse
import json
import math
import os
import random
import re
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf.math import Matrix44
from ezdxf.render import MeshBuilder, MeshTransformer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402
from kvpeer import box, sphere, torus_grid  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("cadhost")
parser.add_argument("module")
parser.add_argument("probe")
parser.add_argument("samples")
parser.add_argument("--stress", type=int, default=0)
parser.add_argument("--seed", type=int, default=20261214)
args = parser.parse_args()
check = kvpeer.Checks()

UNION, INTERSECT, SUBTRACT = 0, 1, 2
COMMAND = {UNION: "KVUnion", INTERSECT: "KVIntersect", SUBTRACT: "KVSubtract"}


def prism(x0, x1, y0, y1, z_base, y_ridge, z_ridge):
    """A prism along x whose ridge points down from its base to z_ridge."""
    mesh = MeshBuilder()
    ends = [[(x, y0, z_base), (x, y1, z_base), (x, y_ridge, z_ridge)] for x in (x0, x1)]
    (a0, b0, r0), (a1, b1, r1) = ends
    for face in ([a0, b0, r0], [a1, r1, b1], [a0, a1, b1, b0], [b0, b1, r1, r0], [r0, r1, a1, a0]):
        mesh.add_face(face)
    return mesh


class Operand:
    """A shape and the kind of entity that carries it: 'pface', 'solid', or
    'pmesh' (a torus grid only)."""

    def __init__(self, shape, kind):
        self.shape, self.kind = shape, kind
        self.first = None  # the entity made first; later ones are its copies
        self.obj = None  # its surface as the drawing holds it, as an OBJ file

    def add(self, msp, layer):
        if self.first is None:
            self.first = self.make(msp, layer)
            return self.first
        if self.kind == "solid":  # ezdxf does not copy ACIS data
            entity = msp.add_3dsolid(dxfattribs={"layer": layer})
            entity.sat = self.first.sat
            return entity
        entity = self.first.copy()
        msp.add_entity(entity)
        entity.dxf.layer = layer
        return entity

    def make(self, msp, layer):
        if self.kind == "pmesh":
            return kvpeer.add_polymesh(msp, self.shape, layer=layer)
        if self.kind == "solid":
            # ezdxf writes a solid's coordinates to six digits, which leaves
            # quads out of their planes: its faces are triangles.
            return kvpeer.add_solid(msp, self.shape, precision=12, triangulate=True, layer=layer)
        return kvpeer.add_polyface(msp, self.shape, layer=layer)


def named_cases():
    """(name, A, B, operations)."""
    cube = box(0, 0, 0, 3, 3, 3)
    kinds = ["pface", "solid"]
    cases = []
    # A UV sphere centred on each face and each corner of the box; the one at
    # the origin with 64 meridians, as reported.
    spots = [(1.5, 1.5, 0), (1.5, 1.5, 3), (1.5, 0, 1.5), (1.5, 3, 1.5), (0, 1.5, 1.5), (3, 1.5, 1.5)]
    spots += [(x, y, z) for x in (0, 3) for y in (0, 3) for z in (0, 3)]
    for k, spot in enumerate(spots):
        ball = sphere(spot, count=64, stacks=32) if spot == (0, 0, 0) else sphere(spot)
        cases.append((f"sphere at {spot}", Operand(ball, kinds[k % 2]), Operand(cube, kinds[(k + 1) % 2]),
                      (UNION, INTERSECT, SUBTRACT)))
    cases.append(("tangent spheres", Operand(sphere((0, 0, 0)), "pface"), Operand(sphere((2, 0, 0)), "solid"),
                  (UNION, SUBTRACT)))
    cases.append(("pole on a face", Operand(sphere((1.5, 1.5, 4)), "solid"), Operand(cube, "pface"),
                  (UNION, SUBTRACT)))
    cases.append(("torus halved through its axis", Operand(torus_grid((0, 0, 0), 2.0, 0.5, 32, 16), "pmesh"),
                  Operand(box(0, -3, -1, 3, 3, 1), "solid"), (UNION, INTERSECT, SUBTRACT)))
    for offset in (0.0, 1e-16, 1e-12):
        # The common part of a ridge on the face, or a hair into it, has no
        # volume that doubles can hold: "no common intersection" is right.
        cases.append((f"ridge {offset:g} into a face", Operand(prism(0.5, 2.5, 0.5, 2.5, 1, 1.5, -offset), "pface"),
                      Operand(box(0, 0, -1, 3, 3, 0), "pface"),
                      (UNION, SUBTRACT) if offset < 1e-12 else (UNION, INTERSECT, SUBTRACT)))
    cases.append(("boxes sharing an edge", Operand(box(0, 0, 0, 1, 1, 1), "pface"),
                  Operand(box(1, 1, 0, 2, 2, 1), "solid"), (UNION, SUBTRACT)))
    cases.append(("boxes sharing a vertex", Operand(box(0, 0, 0, 1, 1, 1), "solid"),
                  Operand(box(1, 1, 1, 2, 2, 2), "pface"), (UNION, SUBTRACT)))
    # A grid of spheres and boxes on integer coordinates, every pair.
    grid = [("box", box(0, 0, 0, 2, 2, 2)), ("box beside", box(2, 0, 0, 4, 2, 2)),
            ("sphere on a corner", sphere((2, 2, 2), 1.5)), ("sphere on an edge", sphere((2, 0, 1)))]
    for i in range(len(grid)):
        for j in range(i + 1, len(grid)):
            # Boxes sharing a face have no common volume.
            operations = (UNION, SUBTRACT) if (i, j) == (0, 1) else (UNION, INTERSECT, SUBTRACT)
            cases.append((f"grid: {grid[i][0]} and {grid[j][0]}", Operand(grid[i][1], kinds[(i + j) % 2]),
                          Operand(grid[j][1], kinds[(i + j + 1) % 2]), operations))
    return cases


def stress_cases(count, seed):
    """Seeded random pairs: rotated and scaled or grid-aligned boxes and
    spheres; every trial keeps its own operation."""
    rng = random.Random(seed)

    def shape():
        if rng.random() < 0.5:
            if rng.random() < 0.5:  # on the integer grid
                x, y, z = (rng.randint(0, 3) for _ in range(3))
                return box(x, y, z, x + rng.randint(1, 3), y + rng.randint(1, 3), z + rng.randint(1, 3))
            mesh = box(0, 0, 0, rng.uniform(0.5, 3), rng.uniform(0.5, 3), rng.uniform(0.5, 3))
        else:
            count = rng.choice((8, 12, 16, 24))
            if rng.random() < 0.5:
                return sphere((rng.randint(0, 4), rng.randint(0, 4), rng.randint(0, 4)), rng.randint(1, 2),
                              count, count // 2)
            mesh = sphere((0, 0, 0), rng.uniform(0.5, 2), count, count // 2)
        matrix = (Matrix44.scale(rng.uniform(0.2, 5), rng.uniform(0.2, 5), rng.uniform(0.2, 5))
                  if rng.random() < 0.3 else Matrix44())
        matrix = matrix @ Matrix44.axis_rotate((rng.random(), rng.random(), rng.random() + 0.1),
                                               rng.uniform(0, 2 * math.pi))
        matrix = matrix @ Matrix44.translate(rng.uniform(0, 4), rng.uniform(0, 4), rng.uniform(0, 4))
        return MeshTransformer.from_builder(mesh).transform(matrix)

    cases = []
    for t in range(count):
        a, b = shape(), shape()
        cases.append((f"trial {t}", Operand(a, rng.choice(("pface", "solid"))),
                      Operand(b, rng.choice(("pface", "solid"))), (rng.choice((UNION, INTERSECT, SUBTRACT)),)))
    return cases


def run_cases(tag, cases, settings, work, must_succeed):
    """One drawing with a copy of the operands for every (case, operation),
    run by cadhost with each of the Result settings; returns the probe's
    manifest lines."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    commands = []  # (name, operation, layer, a handle, b handle, operands)
    script = []
    for name, a, b, operations in cases:
        for operation in operations:
            layer = f"K{len(commands)}"
            doc.layers.add(layer)
            first, second = a.add(msp, layer), b.add(msp, "0")
            commands.append((name, operation, layer, first.dxf.handle, second.dxf.handle, (a, b)))
            if operation == SUBTRACT:
                script.append(f"KVSubtract\n{first.dxf.handle}\n\n{second.dxf.handle}\n\n")
            else:
                script.append(f"{COMMAND[operation]}\n{first.dxf.handle} {second.dxf.handle}\n\n")
    source = os.path.join(work, f"{tag}_in.dxf")
    doc.saveas(source)
    before = ezdxf.readfile(source)
    # Copies of one operand hold the same coordinates: one file each.
    for k, (_, _, _, a, b, operands) in enumerate(commands):
        for part, (handle, operand) in enumerate(zip((a, b), operands)):
            if operand.obj is None:
                operand.obj = os.path.join(work, f"{tag}_{k}_{part}.obj")
                kvpeer.write_obj(operand.obj, kvpeer.surface(before.entitydb[handle]))
    manifest = []
    for setting in settings:
        manifest += judged_run(tag, commands, "".join(script), setting, before, source, work, must_succeed)
    return manifest


def judged_run(tag, commands, script, setting, before, source, work, must_succeed):
    """One cadhost run; what each command left, checked here or listed for
    the probe."""
    saved = os.path.join(work, f"{tag}_out{setting}.dxf")
    reg = os.path.join(work, "registry.reg")
    kvpeer.registry(reg, setting, 0)
    rc, out = kvpeer.run_cadhost(args.cadhost, args.module, source, script, saved, reg)
    if not check(f"Result {setting}: cadhost ran", rc == 0, out[-2000:]):
        return []
    after = ezdxf.readfile(saved)
    auditor = after.audit()
    check(f"Result {setting}: audit", not auditor.has_errors, [str(e) for e in auditor.errors][:5])
    outputs = out.split("Command: ")[1:]
    manifest = []
    for k, (name, operation, layer, a, b, operands) in enumerate(commands):
        label = f"Result {setting}, {name}, {COMMAND[operation]}"
        printed = outputs[k] if k < len(outputs) else ""
        left = [e for e in after.modelspace() if e.dxf.layer == layer]
        if "Failure [" in printed:
            # A failure leaves both operands as they were.
            kept = {e.dxf.handle for e in left} == {a} and after.entitydb.get(b) is not None
            check(label + ": failure keeps the operands", kept, printed)
            if kept:
                check(label + ": operands unchanged",
                      all(kvpeer.surface(after.entitydb[h]).vertices == kvpeer.surface(before.entitydb[h]).vertices
                          for h in (a, b)))
            check(label + ": succeeds", not must_succeed, printed.strip().splitlines()[-1:])
            continue
        if not check(label + ": one result", len(left) == 1 and left[0].dxf.handle != a,
                     [e.dxftype() for e in left]):
            continue
        result = left[0]
        wants_mesh = setting == 1 or (setting == 2 and before.entitydb[a].dxftype() != "3DSOLID")
        check(label + ": kind", result.dxftype() == ("POLYLINE" if wants_mesh else "3DSOLID"), result.dxftype())
        path = os.path.join(work, f"{tag}{setting}_{k}.obj")
        kvpeer.write_obj(path, kvpeer.surface(result))
        manifest.append((label, wants_mesh, f"{path} {operands[0].obj} {operands[1].obj} {operation}"))
    return manifest


def judge(manifest, work):
    listing = os.path.join(work, "manifest.txt")
    with open(listing, "w") as f:
        f.write("\n".join(line for _, _, line in manifest) + "\n")
    probe = subprocess.run([args.probe, listing], capture_output=True, text=True, timeout=1800)
    verdicts = [json.loads(line) for line in probe.stdout.splitlines() if line.startswith("{")]
    check("probe", probe.returncode == 0 and len(verdicts) == len(manifest), probe.stderr[-2000:])
    for (label, mesh, _), verdict in zip(manifest, verdicts):
        check(label + ": closed and oriented", verdict.get("closed"), verdict)
        check(label + ": no face of zero area", not verdict.get("zero_area"), verdict)
        check(label + ": no crossing faces", not verdict.get("crossing"), verdict)
        exact = verdict.get("exact", float("nan"))
        # A mesh result passed through single precision, relative to its size.
        tolerance = (1e-6 if mesh else 1e-9) * max(1.0, abs(exact))
        check(label + ": exact volume", abs(verdict.get("volume", 0) - exact) <= tolerance,
              (verdict.get("volume"), exact))


def unreadable_operands(work):
    """A solid the modeller cannot read (a procedural surface) is never taken
    for empty: each command says why and fails, and the drawing saved
    afterwards holds what it held. The curved solids of a drawing AutoCAD's
    sample solids come from combine, and the results read back."""
    source = os.path.join(work, "unreadable.dxf")
    saved = os.path.join(work, "unreadable_out.dxf")
    reg = os.path.join(work, "registry.reg")
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for k in range(2):
        Operand(box(2 * k, 0, 0, 2 * k + 1, 1, 1), "solid").make(msp, "0")
    bad = Operand(box(0, 3, 0, 1, 4, 1), "solid").make(msp, "0")
    lines = list(bad.sat)
    first = next(i for i, line in enumerate(lines) if "plane-surface" in line)
    lines[first] = re.sub(r"plane-surface .*#", "spline-surface $-1 -1 $-1 forward { exactsur 0 } I I I I #",
                          lines[first])
    bad.sat = lines
    doc.saveas(source)
    before = ezdxf.readfile(source)
    solids = {e.dxf.handle: e for e in before.modelspace().query("3DSOLID")}
    good, unreadable = list(solids)[:2], bad.dxf.handle
    script = (f"KVUnion\n{good[0]} {unreadable}\n\nKVSubtract\n{good[1]}\n\n{unreadable}\n\n"
              f"KVIntersect\n{unreadable} {good[0]}\n\n")
    for setting in (0, 1):
        kvpeer.registry(reg, setting, 0)
        rc, out = kvpeer.run_cadhost(args.cadhost, args.module, source, script, saved, reg)
        check(f"unreadable, Result {setting}: three failures",
              rc == 0 and out.count("Failure [Not Yet Implemented]") == 3, out)
        check(f"unreadable, Result {setting}: the reader names {unreadable}", f"3DSOLID {unreadable}:" in out, out)
        after = ezdxf.readfile(saved)
        kept = [(e.dxftype(), e.dxf.handle, e.dxf.layer) for e in after.modelspace()]
        check(f"unreadable, Result {setting}: drawing unchanged",
              kept == [(e.dxftype(), e.dxf.handle, e.dxf.layer) for e in before.modelspace()] and
              all(after.entitydb[h].sat == solids[h].sat for h in solids), kept)

    sample = os.path.join(args.samples, "dxf", "ezdxf_3dsolids_r2010.dxf")
    drawing = ezdxf.readfile(sample)
    solids = {e.dxf.handle: e for e in drawing.modelspace().query("3DSOLID")}
    curved = [h for h, e in solids.items() if any("cone-surface" in l or "torus-surface" in l for l in e.sat)]
    planar = [h for h in solids if h not in curved]
    script = f"KVUnion\n{planar[0]} {curved[0]}\n\nKVSubtract\n{planar[1]}\n\n{curved[1]}\n\n"
    for setting in (0, 1):
        kvpeer.registry(reg, setting, 0)
        rc, out = kvpeer.run_cadhost(args.cadhost, args.module, sample, script, saved, reg)
        check(f"curved, Result {setting}: both commands done", rc == 0 and "Failure" not in out, out)
        after = ezdxf.readfile(saved)
        results = [e for e in after.modelspace() if e.dxf.handle not in solids and e.dxftype() in
                   ("3DSOLID", "POLYLINE")]
        check(f"curved, Result {setting}: two results, operands gone",
              len(results) == 2 and all(h not in after.entitydb or not after.entitydb[h].is_alive
                                        for h in (planar[0], curved[0], curved[1])), [e.dxf.handle for e in results])
        for entity in results:
            mesh = kvpeer.surface(entity)
            check(f"curved, Result {setting}: {entity.dxftype()} closed with volume",
                  kvpeer.volume(mesh) > 0 and len(mesh.faces) > 0, len(mesh.faces))


with tempfile.TemporaryDirectory() as work:
    unreadable_operands(work)
    manifest = run_cases("named", named_cases(), (0, 1, 2), work, must_succeed=True)
    if args.stress:
        trials = stress_cases(args.stress, args.seed)
        third = (len(trials) + 2) // 3
        for setting in (0, 1, 2):
            manifest += run_cases(f"stress{setting}", trials[setting * third:(setting + 1) * third], (setting,), work,
                                  must_succeed=False)
    judge(manifest, work)
    print(f"{len(manifest)} results judged")

sys.exit(check.report())
