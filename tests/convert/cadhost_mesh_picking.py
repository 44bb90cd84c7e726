#!/usr/bin/python3
"""PickMesh and SelectMeshes from a cadhost script, through the commands of
the test module, on a drawing that ezdxf builds: polyface meshes, a polygon
mesh, 3D faces, a damaged polyface, and what the filter refuses (a 3D solid,
a 2D solid, a line). Each command's whole transcript is checked (the
filtering messages, the prompts, the failures), and every mesh handed back
against ezdxf's reading of the entity it came from: faces, quads, vertices
and extents, in selection order.

usage: cadhost_mesh_picking.py CADHOST PROBE_MODULE
"""
import os
import re
import sys
import tempfile

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402

CADHOST, PROBE = sys.argv[1:3]
MESH = re.compile(r"mesh(?: \d+)?: (\d+) faces \((\d+) quads\), (\d+) vertices, "
                  r"from \((\S+), (\S+), (\S+)\) to \((\S+), (\S+), (\S+)\)$")


def drawing(path):
    """The drawing, and its entities by name: P1, P2 polyfaces, G a polygon
    mesh, FQ and FT 3D faces (a quad, a triangle), B a polyface whose face
    names a vertex it lacks; S a 3D solid, T a 2D solid, L a line."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    made = {
        "P1": kvpeer.add_polyface(msp, kvpeer.box(0, 0, 0, 1, 2, 3)),
        "P2": kvpeer.add_polyface(msp, kvpeer.sphere((10, 0, 0), 1.5, count=8, stacks=4)),
        "S": kvpeer.add_solid(msp, kvpeer.box(30, 0, 0, 31, 1, 1)),
        "FQ": msp.add_3dface([(0, 0, 5), (1, 0, 5), (1, 1, 5.5), (0, 1, 5)]),
        "T": msp.add_solid([(40, 0), (41, 0), (40, 1)]),
        "FT": msp.add_3dface([(0, 0, 7), (2, 0, 7), (0, 3, 8), (0, 3, 8)]),
        "G": kvpeer.add_polymesh(msp, kvpeer.torus_grid((20, 0, 0), 3, 1, 8, 6)),
        "L": msp.add_line((0, 0, 0), (5, 5, 5)),
    }
    damaged = msp.add_polyface()
    damaged.append_faces([[(50, 0, 0), (51, 0, 0), (50, 1, 0)]])
    damaged.vertices[-1].dxf.vtx2 = 9
    made["B"] = damaged
    doc.saveas(path)
    return made


def faces(entity):
    """The entity's faces as ezdxf reads them, each a list of distinct corners."""
    if entity.dxftype() == "3DFACE":
        loops = [[entity.dxf.get(f"vtx{k}") for k in range(4)]]
    elif entity.is_poly_face_mesh:
        mesh = ezdxf.render.MeshBuilder.from_polyface(entity)
        loops = [[mesh.vertices[i] for i in face] for face in mesh.faces]
    else:
        loops = kvpeer.polygon_mesh_faces(entity)
    distinct = []
    for loop in loops:
        corners = []
        for p in loop:
            if tuple(p) not in [tuple(c) for c in corners]:
                corners.append(p)
        distinct.append(corners)
    return distinct


def described(entity):
    """The probe's line for a mesh read from the entity, from ezdxf's faces."""
    loops = faces(entity)
    points = {tuple(p) for loop in loops for p in loop}
    low = [min(p[k] for p in points) for k in range(3)]
    high = [max(p[k] for p in points) for k in range(3)]
    # A polyface's faces share its vertices; a polygon mesh and a 3D face
    # give each face corners of its own.
    shared = entity.dxftype() == "POLYLINE" and entity.is_poly_face_mesh
    vertices = len(points) if shared else sum(len(loop) for loop in loops)
    return (len(loops), sum(len(loop) == 4 for loop in loops), vertices, *low, *high)


def read_mesh(line):
    match = MESH.match(line)
    return None if not match else tuple(int(v) for v in match.groups()[:3]) + tuple(
        float(v) for v in match.groups()[3:])


def same_mesh(line, entity):
    """Whether the probe's line describes the mesh of the entity: counts
    exact, extents to rounding (they pass in double precision)."""
    seen, wanted = read_mesh(line), described(entity)
    return (seen is not None and seen[:3] == wanted[:3] and
            all(abs(a - b) <= 1e-12 * max(1.0, abs(b)) for a, b in zip(seen[3:], wanted[3:])))


def main():
    checks = kvpeer.Checks()
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "meshes.dxf")
        made = drawing(path)
        h = {name: entity.dxf.handle for name, entity in made.items()}

        def handles(names):
            return " ".join(h[n] for n in names.split())

        # (command, the lines typed after the command, the transcript's lines
        # after the typed prompt, the names of the meshes handed back in order)
        pick = "KVTestPickMesh"
        select = "KVTestSelectMeshes"
        cases = [
            # A pick asks again until an admitted entity or a cancel.
            (pick, ["", h["S"], "", "FFFF", h["G"]],
             ["Prompt: ", f"Select an object:{h['S']}", "Object was filtered out", "Select an object:",
              "Object not selected", "Select an object:FFFF", "Object not selected",
              f"Select an object:{h['G']}", f"PickMesh returned 1: {h['G']}"], ["G"]),
            (pick, ["Pick a mesh: ", h["T"], h["L"], h["FT"]],
             ["Prompt: Pick a mesh: ", f"Pick a mesh: {h['T']}", "Object was filtered out",
              f"Pick a mesh: {h['L']}", "Object was filtered out", f"Pick a mesh: {h['FT']}",
              f"PickMesh returned 1: {h['FT']}"], ["FT"]),
            (pick, ["", h["FQ"]], ["Prompt: ", f"Select an object:{h['FQ']}", f"PickMesh returned 1: {h['FQ']}"],
             ["FQ"]),
            (pick, ["", h["P2"]], ["Prompt: ", f"Select an object:{h['P2']}", f"PickMesh returned 1: {h['P2']}"],
             ["P2"]),
            (pick, ["", h["B"]], ["Prompt: ", f"Select an object:{h['B']}", "PickMesh returned 0: Invalid mesh"],
             []),
            (pick, ["", "^C"], ["Prompt: ", "Select an object:^C", "PickMesh returned 0: Object selection cancelled"],
             []),
            # A selection over several lines keeps the order of the picks and
            # counts what the filter refused.
            (select, ["Select meshes: ", handles("P2 S"), handles("FQ L T"), handles("G P1"), ""],
             ["Prompt: Select meshes: ", f"Select meshes: {handles('P2 S')}", "2 found, 2 total",
              f"Select meshes: {handles('FQ L T')}", "3 found, 5 total", f"Select meshes: {handles('G P1')}",
              "2 found, 7 total", "Select meshes: ", "3 object(s) were filtered out",
              "SelectMeshes returned 1: 4 meshes", f"ids: {handles('P2 FQ G P1')}"], ["P2", "FQ", "G", "P1"]),
            # Nothing filtered out: no message; the removal prompt is the
            # caller's, with the plug-in's text.
            (select, ["Select meshes: ", handles("P1 P2 FT"), "R " + h["P2"], ""],
             ["Prompt: Select meshes: ", f"Select meshes: {handles('P1 P2 FT')}", "3 found, 3 total",
              f"Select meshes: R {h['P2']}", "1 removed, 2 total", "Remove objects",
              "SelectMeshes returned 1: 2 meshes", f"ids: {handles('P1 FT')}"], ["P1", "FT"]),
            # The host's own prompt; a damaged polyface is admitted but not read.
            (select, ["", "ALL", ""],
             ["Prompt: ", "Select objects: ALL", "9 found, 9 total", "Select objects: ",
              "3 object(s) were filtered out", "SelectMeshes returned 1: 5 meshes",
              f"ids: {handles('P1 P2 FQ FT G B')}"], ["P1", "P2", "FQ", "FT", "G"]),
            (select, ["Select meshes: ", handles("B S"), ""],
             ["Prompt: Select meshes: ", f"Select meshes: {handles('B S')}", "2 found, 2 total", "Select meshes: ",
              "1 object(s) were filtered out", "SelectMeshes returned 0: Meshes not selected", f"ids: {h['B']}"],
             []),
            (select, ["Select meshes: ", handles("S T L"), ""],
             ["Prompt: Select meshes: ", f"Select meshes: {handles('S T L')}", "3 found, 3 total", "Select meshes: ",
              "3 object(s) were filtered out", "SelectMeshes returned 0: No valid objects selected", "ids:"], []),
            (select, ["Select meshes: ", ""],
             ["Prompt: Select meshes: ", "Select meshes: ", "SelectMeshes returned 0: No entities selected", "ids:"],
             []),
            (select, ["Select meshes: ", h["P1"], "^C"],
             ["Prompt: Select meshes: ", f"Select meshes: {h['P1']}", "1 found, 1 total", "Select meshes: ^C",
              "SelectMeshes returned 0: No entities selected", "ids:"], []),
        ]
        script = "".join(command + "\n" + "".join(line + "\n" for line in typed) for command, typed, _, _ in cases)
        done = kvpeer.cadhost(CADHOST, ["--module", PROBE, "--script", "-", path], script,
                              os.path.join(work, "registry.reg"))
        checks("exit", done.returncode == 0, f"{done.returncode}: {done.stderr}")
        seen = kvpeer.transcripts(done.stdout)
        checks("commands", len(seen) == len(cases), f"{len(seen)} commands ran:\n{done.stdout}")
        for (command, typed, expected, meshes), transcript in zip(cases, seen):
            name = f"{command} {typed}"
            lines = transcript[1:len(expected) + 1]
            checks(name, lines == expected, f"\n  wanted {expected}\n  got    {transcript}")
            read = transcript[len(expected) + 1:]
            checks(f"{name}: meshes", len(read) == len(meshes) and
                   all(same_mesh(line, made[m]) for line, m in zip(read, meshes)),
                   f"\n  wanted {[described(made[m]) for m in meshes]}\n  got    {read}")

        # The end of the input cancels a pick.
        done = kvpeer.cadhost(CADHOST, ["--module", PROBE, "--script", "-", path], f"{pick}\n\n",
                              os.path.join(work, "registry.reg"))
        wanted = [pick, "Prompt: ", "Select an object:", "PickMesh returned 0: Object selection cancelled"]
        checks("end of input", kvpeer.transcripts(done.stdout) == [wanted], done.stdout)
    return checks.report()


if __name__ == "__main__":
    sys.exit(main())
