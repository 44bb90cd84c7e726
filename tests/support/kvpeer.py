"""What the peer tests share: cadhost runs (on a drawing, with a script and a
registry of its own) and their output command by command, the Kelvane
settings in that registry, the shapes and entities the drawings are built of
(boxes, spheres, tori as polyface meshes, polygon meshes and 3D solids), the
surfaces of meshes and solids as ezdxf reads them, and OBJ files of those
surfaces for the C++ probes; the probes' runner; admesh's figures of an STL
file; ezdxf's reading of SAT bodies (volume, faces, the record layout it
parses) and the planar SAT samples.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import unittest

from ezdxf.acis import api as acis
from ezdxf.acis.mesh import flat_polygon_faces_from_body
from ezdxf.render import MeshBuilder, forms


class Checks:
    """Collects failed checks; report() prints them and gives the exit status."""

    def __init__(self):
        self.failures = []

    def __call__(self, name, condition, detail=""):
        if not condition:
            self.failures.append(f"{name}: {detail}")
        return condition

    def report(self):
        for failure in self.failures:
            print("FAILED", failure)
        print("ok" if not self.failures else f"{len(self.failures)} failure(s)")
        return 1 if self.failures else 0


def registry(path, result, limit, facetres=0.5):
    """A registry file holding the three Kelvane settings."""
    with open(path, "w", newline="") as f:
        f.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tenvik\\Kelvane for AutoCAD]\r\n"
                f'"Result"=dword:{result & 0xFFFFFFFF:08x}\r\n"Facetres"="{facetres}"\r\n'
                f'"Limit"=dword:{limit & 0xFFFFFFFF:08x}\r\n')


def cadhost(path, args, script="", reg=None, env=None, timeout=120, **options):
    """Runs cadhost (at `path`) with the arguments and the script on standard
    input; with `reg`, on a registry file of its own; `env` adds variables
    (and overrides `reg`). Returns the finished process, its output as text."""
    environment = dict(os.environ)
    if reg:
        environment["CADHOST_REGISTRY"] = reg
    environment.update(env or {})
    return subprocess.run([path, *args], input=script, capture_output=True, text=True, env=environment,
                          timeout=timeout, **options)


def run_cadhost(cadhost_path, module, drawing, script, saved, reg, timeout=900):
    """cadhost with the module on the drawing, the script on standard input,
    saving to `saved`; returns the exit status and everything printed."""
    done = cadhost(cadhost_path, ["--module", module, "--script", "-", "--save", saved, drawing], script, reg,
                   timeout=timeout)
    return done.returncode, done.stdout + done.stderr


def cadhost_at_prompt(path, args, reg=None, **popen):
    """cadhost started with the arguments and a pipe for its input, read up to
    its first Command: prompt (or its end); returns the running process and
    what it printed."""
    environment = dict(os.environ)
    if reg:
        environment["CADHOST_REGISTRY"] = reg
    host = subprocess.Popen([path, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            env=environment, **popen)
    seen = ""
    while "Command:" not in seen:
        piece = host.stdout.read(1)
        if not piece:
            break
        seen += piece
    return host, seen


def transcripts(output):
    """cadhost's output cut at its Command: prompts: for each command run, the
    command as typed, then the lines it printed that are not empty (prompts
    with the answers echoed after them), blanks kept."""
    blocks = re.split(r"(?m)^Command: ", output)[1:]
    return [[line for line in block.split("\n") if line] for block in blocks if block.strip()]


def admesh(path):
    """admesh (a checker nobody here wrote) on an STL file: its figures by name,
    the first of each ("Number of facets" -> the count as read, "Volume" ->
    ...), and everything it printed."""
    out = subprocess.run(["admesh", path], capture_output=True, text=True).stdout
    figures = {}
    for name, value in re.findall(r"([A-Za-z][A-Za-z0-9 ]*[A-Za-z0-9])\s*:\s*([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)", out):
        figures.setdefault(name, float(value))
    return figures, out


def probe_arguments():
    """The arguments of a probe's peer script: --probe PROGRAM --samples FOLDER;
    the rest, after the script's name, is unittest's."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--samples", required=True)
    args, rest = parser.parse_known_args()
    return args.probe, args.samples, [sys.argv[0], *rest]


def probe_main(script_globals):
    """Runs a probe's peer script: its PROBE and SAMPLES from the arguments,
    then its unittest cases."""
    script_globals["PROBE"], script_globals["SAMPLES"], argv = probe_arguments()
    unittest.main(argv=argv, verbosity=2)


def report(problems):
    """Prints the problems a check found; its exit status."""
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def run_probe(program, args, timeout):
    """A C++ probe's standard output; a probe that fails fails the test."""
    done = subprocess.run([program, *args], capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError(f"{os.path.basename(program)} {' '.join(args)} failed: {done.stderr}")
    return done.stdout


def box(x0, y0, z0, x1, y1, z1):
    """An axis-aligned box as a MeshBuilder of quads."""
    return forms.cube(center=False).scale(x1 - x0, y1 - y0, z1 - z0).translate(x0, y0, z0)


def sphere(center, radius=1.0, count=32, stacks=16):
    """A UV sphere as a MeshBuilder, quads between the rings."""
    return forms.sphere(count=count, stacks=stacks, radius=radius, quads=True).translate(*center)


def torus_grid(center, major, minor, m, n):
    """A torus about the z axis as the m x n grid of a polygon mesh closed both ways."""
    return [[(center[0] + (major + minor * math.cos(2 * math.pi * j / n)) * math.cos(2 * math.pi * i / m),
              center[1] + (major + minor * math.cos(2 * math.pi * j / n)) * math.sin(2 * math.pi * i / m),
              center[2] + minor * math.sin(2 * math.pi * j / n)) for j in range(n)] for i in range(m)]


def add_polyface(msp, mesh, **dxfattribs):
    """A polyface mesh of the MeshBuilder's faces in model space."""
    pface = msp.add_polyface(dxfattribs=dxfattribs)
    pface.append_faces([[mesh.vertices[i] for i in face] for face in mesh.faces])
    pface.optimize()
    return pface


def add_polymesh(msp, grid, **dxfattribs):
    """A polygon mesh of the grid of points, closed in M and N."""
    m, n = len(grid), len(grid[0])
    pmesh = msp.add_polymesh(size=(m, n), dxfattribs=dxfattribs)
    for i in range(m):
        for j in range(n):
            pmesh.set_mesh_vertex((i, j), grid[i][j])
    pmesh.close(m_close=True, n_close=True)
    return pmesh


def add_solid(msp, mesh, precision=6, triangulate=False, **dxfattribs):
    """A 3D solid of the MeshBuilder's faces, written by ezdxf's ACIS module
    with `precision` digits; with `triangulate`, its faces split into fans of
    triangles, which the rounding cannot bend out of their planes."""
    if triangulate:
        triangles = MeshBuilder()
        for face in mesh.faces:
            for k in range(1, len(face) - 1):
                triangles.add_face([mesh.vertices[i] for i in (face[0], face[k], face[k + 1])])
        mesh = triangles
    solid = msp.add_3dsolid(dxfattribs=dxfattribs)
    acis.export_dxf(solid, [acis.body_from_mesh(mesh, precision=precision)])
    return solid


def volume(mesh):
    """Signed volume of a MeshBuilder's closed surface."""
    total = 0.0
    for face in mesh.faces:
        p = [mesh.vertices[i] for i in face]
        for k in range(1, len(p) - 1):
            total += p[0].dot(p[k].cross(p[k + 1])) / 6.0
    return total


def polygon_mesh_faces(entity):
    """The quads of a polygon mesh (POLYLINE with the polymesh flag), closed
    in M and N as its flags say."""
    m, n = entity.dxf.m_count, entity.dxf.n_count
    points = [v.dxf.location for v in entity.vertices]
    closed_m, closed_n = entity.is_m_closed, entity.is_n_closed
    faces = []
    for i in range(m if closed_m else m - 1):
        for j in range(n if closed_n else n - 1):
            faces.append([points[i * n + j], points[((i + 1) % m) * n + j],
                          points[((i + 1) % m) * n + (j + 1) % n], points[i * n + (j + 1) % n]])
    return faces


def surface(entity):
    """The entity's surface as one MeshBuilder, vertices welded by exact
    coordinates: a polyface, a polygon mesh or a planar 3D solid."""
    mesh = MeshBuilder()
    if entity.dxftype() == "3DSOLID":
        # Face by face: ezdxf's own mesh_from_body merges vertices closer
        # than a millionth, which hides what the solid really holds.
        for body in acis.load_dxf(entity):
            for faces in flat_polygon_faces_from_body(body):
                for face in faces:
                    mesh.add_face(face)
    elif entity.is_poly_face_mesh:
        mesh = MeshBuilder.from_polyface(entity)
    else:
        for face in polygon_mesh_faces(entity):
            mesh.add_face(face)
    return mesh


def write_obj(path, mesh):
    """The mesh as OBJ, every coordinate to the last bit, vertices with equal
    coordinates written once."""
    index = {}
    with open(path, "w") as f:
        faces = []
        for face in mesh.faces:
            loop = []
            for i in face:
                v = mesh.vertices[i]
                key = (v.x, v.y, v.z)
                if key not in index:
                    index[key] = len(index) + 1
                    f.write(f"v {v.x!r} {v.y!r} {v.z!r}\n")
                loop.append(index[key])
            faces.append(loop)
        for loop in faces:
            f.write("f " + " ".join(map(str, loop)) + "\n")


def loop_points(loop, matrix):
    points = []
    for coedge in loop.coedges():
        edge = coedge.edge
        vertex = edge.end_vertex if coedge.sense else edge.start_vertex  # sense True: reversed
        points.append(vertex.point.location)
    return list(matrix.transform_vertices(points)) if matrix else points


def ezdxf_volume(body):
    """Divergence-theorem volume over all loops of ezdxf's parse of a body."""
    matrix = None if body.transform.is_none else body.transform.matrix
    total = 0.0
    for lump in body.lumps():
        for shell in lump.shells():
            for face in shell.faces():
                for loop in face.loops():
                    p = loop_points(loop, matrix)
                    for b, c in zip(p[1:-1], p[2:]):
                        total += p[0].dot(b.cross(c))
    return total / 6


def ezdxf_faces(body):
    return [face for lump in body.lumps() for shell in lump.shells() for face in shell.faces()]


def ezdxf_layout(lines):
    """SAT lines in a record layout ezdxf 0.18 parses: Spatial's releases 10.0 to
    33.0 become 7.0 records (their extra integer before the pattern pointer
    goes), and the use count of ASM vertex records goes."""
    version = int(lines[0].split()[0])
    spatial = 1000 <= version < 20000
    header = list(lines[:3])
    if spatial:
        header[0] = "700" + lines[0][len(str(version)):]
    records = " ".join(lines[3:]).split(" #")
    out = []
    for record in records:
        tokens = record.split()
        if not tokens:
            continue
        if tokens[0].startswith("End-of-"):
            out.append(tokens[0])
            break
        if spatial and tokens[0] != "transform" and len(tokens) > 4 and not tokens[3].startswith("$"):
            del tokens[3]
        if tokens[0] == "vertex" and len(tokens) > 5 and not tokens[5].startswith("$"):
            del tokens[5]
        out.append(" ".join(tokens) + " #")
    return header + out


def close(a, b, rel=1e-9):
    return abs(a - b) <= rel * max(1.0, abs(a), abs(b))


def ezdxf_meshes():
    cube = forms.cube().scale(3, 4, 5).translate(10, -20, 30)
    ball = forms.sphere(count=24, stacks=12, radius=2).translate(-5, 5, 5)
    tube = forms.cylinder(count=20, radius=1.5, top_center=(0, 0, 4), caps=True).translate(1, 2, 3)
    return {"cube": cube, "sphere": ball, "cylinder": tube}


# Planar sample files and their bodies; every other sample holds curved faces.
PLANAR = {
    "meshkit_brick.sat": 1,
    "meshkit_simpletet.sat": 1,
    "cgma_TSTT_brick_acis13.sat": 1,
    "cgma_merge_acis6.sat": 2,
    "cgma_model2_nt.sat": 1,
    "ezdxf_cube777.sat": 1,
    "ezdxf_prism.sat": 1,
}
