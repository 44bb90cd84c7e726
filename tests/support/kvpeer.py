"""What the peer tests share: a cadhost run on a drawing with a script and a
registry of its own, the Kelvane settings in that registry, the surfaces of
meshes and solids as ezdxf reads them, and OBJ files of those surfaces for
the C++ probes.
"""
import os
import subprocess

from ezdxf.acis import api as acis
from ezdxf.acis.mesh import flat_polygon_faces_from_body
from ezdxf.render import MeshBuilder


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


def run_cadhost(cadhost, module, drawing, script, saved, reg, timeout=900):
    """cadhost with the module on the drawing, the script on standard input,
    saving to `saved`; returns the exit status and everything printed."""
    env = dict(os.environ, CADHOST_REGISTRY=reg)
    done = subprocess.run([cadhost, "--module", module, "--script", "-", "--save", saved, drawing],
                          input=script, capture_output=True, text=True, env=env, timeout=timeout)
    return done.returncode, done.stdout + done.stderr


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
