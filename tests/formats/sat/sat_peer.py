#!/usr/bin/python3
"""Peer checks of the SAT codec against ezdxf's ACIS module (ezdxf 0.18).

- SAT we write loads in ezdxf, and ezdxf's mesh_from_body gives a closed mesh
  of the same volume.
- SAT that ezdxf writes (export_sat of body_from_mesh) reads into a body of the
  mesh's volume and extents.
- The sample SAT files, and the SAT data of the sample drawings, read with the
  volume that ezdxf's parse of them encloses; curved ones are refused.

The volumes on ezdxf's side are computed over every loop of every face of
ezdxf's own parse (so faces with holes count right), and also through
mesh_from_body where the faces have no holes.
"""
import json
import os
import sys
import tempfile
import unittest

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.acis import entities
from ezdxf.math import Matrix44
from ezdxf.render import forms

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import kvpeer  # noqa: E402
from kvpeer import PLANAR, close, ezdxf_faces, ezdxf_layout, ezdxf_meshes, ezdxf_volume  # noqa: E402

PROBE = ""
SAMPLES = ""


def probe(*args):
    return json.loads(kvpeer.run_probe(PROBE, args, 120))


def probe_text(text):
    with tempfile.NamedTemporaryFile("w", suffix=".sat", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        return probe("read", path)
    finally:
        os.unlink(path)


class WeWriteEzdxfReads(unittest.TestCase):
    def test_closed_bodies(self):
        for version in ("400", "700"):
            for shape in ("cube", "sphere", "pair"):
                with self.subTest(version=version, shape=shape), tempfile.TemporaryDirectory() as folder:
                    path = os.path.join(folder, "out.sat")
                    ours = probe("write", shape, version, path)
                    with open(path) as f:
                        text = f.read()
                    bodies = acis.load(text)
                    self.assertEqual(len(bodies), len(ours["bodies"]))
                    for body, expected in zip(bodies, ours["bodies"]):
                        self.assertEqual(len(ezdxf_faces(body)), expected["faces"])
                        mesh = acis.mesh_from_body(body)[0]
                        diagnose = mesh.diagnose()
                        self.assertTrue(diagnose.is_closed_surface)
                        self.assertEqual(len(mesh.vertices), expected["vertices"])
                        self.assertTrue(close(diagnose.volume(), expected["volume"]), (diagnose.volume(), expected))
                        self.assertTrue(close(ezdxf_volume(body), expected["volume"]))
                    # What we read back is what ezdxf read.
                    again = probe("read", path)
                    self.assertTrue(again["ok"], again)
                    for body, expected in zip(again["bodies"], ours["bodies"]):
                        self.assertEqual(body["faces"], expected["faces"])
                        self.assertTrue(close(body["volume"], expected["volume"]))

    def test_faces_with_holes_and_sheets(self):
        for version in ("400", "700"):
            with self.subTest(version=version), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "frame.sat")
                ours = probe("write", "frame", version, path)["bodies"][0]
                with open(path) as f:
                    body = acis.load(f.read())[0]
                faces = ezdxf_faces(body)
                self.assertEqual([len(face.loops()) for face in faces], [2, 2] + [1] * 8)
                self.assertTrue(all(not face.double_sided for face in faces))
                self.assertTrue(close(ezdxf_volume(body), ours["volume"]))

                path = os.path.join(folder, "sheet.sat")
                probe("write", "sheet", version, path)
                with open(path) as f:
                    sheet = acis.load(f.read())[0]
                faces = ezdxf_faces(sheet)
                self.assertEqual(len(faces), 1)
                self.assertTrue(faces[0].double_sided)
                self.assertFalse(acis.mesh_from_body(sheet)[0].diagnose().is_closed_surface)


class EzdxfWritesWeRead(unittest.TestCase):
    def test_bodies_from_meshes(self):
        for version in (700, 20800, 21800):
            for name, mesh in ezdxf_meshes().items():
                with self.subTest(version=version, mesh=name):
                    body = acis.body_from_mesh(mesh)
                    text = "\n".join(acis.export_sat([body], version=version))
                    result = probe_text(text)
                    self.assertTrue(result["ok"], result)
                    self.assertEqual(result["version"], version)
                    [ours] = result["bodies"]
                    self.assertTrue(ours["closed"])
                    self.assertEqual(ours["faces"], len(mesh.faces))
                    self.assertEqual(ours["vertices"], len(mesh.vertices))
                    # body_from_mesh rounds the vertices to 6 decimals.
                    self.assertTrue(close(ours["volume"], mesh.diagnose().volume(), 1e-5))
                    parsed = acis.load(text)[0]
                    self.assertTrue(close(ours["volume"], ezdxf_volume(parsed)), (ours["volume"], ezdxf_volume(parsed)))
                    mesh_volume = acis.mesh_from_body(parsed)[0].diagnose().volume()
                    self.assertTrue(close(ours["volume"], mesh_volume), (ours["volume"], mesh_volume))

    def test_rotating_transform(self):
        # body_from_mesh stores a translation; a turn and a move test the
        # order in which the transform's rows apply.
        mesh = forms.cube().scale(1, 2, 3)
        body = acis.body_from_mesh(mesh)
        body.transform = entities.Transform()
        body.transform.matrix = Matrix44.chain(Matrix44.z_rotate(0.5), Matrix44.x_rotate(0.25),
                                               Matrix44.translate(7, 8, 9))
        text = "\n".join(acis.export_sat([body], version=700))
        result = probe_text(text)
        self.assertTrue(result["ok"], result)
        [ours] = result["bodies"]
        self.assertTrue(close(ours["volume"], 6, 1e-5))  # ezdxf writes the matrix with 6 digits
        reference = acis.mesh_from_body(acis.load(text)[0])[0]
        lo = [min(v[i] for v in reference.vertices) for i in range(3)]
        hi = [max(v[i] for v in reference.vertices) for i in range(3)]
        self.assertTrue(all(abs(a - b) < 1e-9 for a, b in zip(ours["min"] + ours["max"], lo + hi)),
                        (ours, lo, hi))

    def test_open_mesh_is_a_sheet(self):
        mesh = forms.cube()
        mesh.faces.pop()  # a box without its last face
        body = acis.body_from_mesh(mesh)
        result = probe_text("\n".join(acis.export_sat([body], version=700)))
        self.assertTrue(result["ok"], result)
        self.assertFalse(result["bodies"][0]["closed"])
        self.assertEqual(result["bodies"][0]["faces"], 5)


class Samples(unittest.TestCase):
    def compare(self, lines, result, closed=True):
        bodies = acis.load(ezdxf_layout(lines))
        self.assertTrue(result["ok"], result)
        self.assertEqual(len(result["bodies"]), len(bodies))
        for body, ours in zip(bodies, result["bodies"]):
            faces = ezdxf_faces(body)
            self.assertEqual(ours["faces"], len(faces))
            self.assertEqual(ours["loops"], sum(len(face.loops()) for face in faces))
            self.assertEqual(ours["closed"], closed)
            if closed:
                expected = ezdxf_volume(body)
                self.assertGreater(expected, 0)
                self.assertTrue(close(ours["volume"], expected), (ours["volume"], expected))
                # ezdxf's mesh volume splits faces as if convex: triangles and quads only.
                if all(len(face.loops()) == 1 and len(face.loops()[0].coedges()) <= 4 for face in faces):
                    mesh_volume = acis.mesh_from_body(body)[0].diagnose().volume()
                    self.assertTrue(close(ours["volume"], mesh_volume, 1e-7), (ours["volume"], mesh_volume))

    def compare_exact(self, lines, result):
        """A text with curved faces is read exactly: the same faces, loops and
        planar faces per body as ezdxf's parse."""
        bodies = acis.load(ezdxf_layout(lines))
        self.assertTrue(result["ok"], result)
        self.assertEqual(result["bodies"], [])
        self.assertEqual(len(result["exact"]), len(bodies))
        for body, ours in zip(bodies, result["exact"]):
            faces = ezdxf_faces(body)
            self.assertEqual(ours["faces"], len(faces))
            self.assertEqual(ours["loops"], sum(len(face.loops()) for face in faces))
            self.assertEqual(ours["planar"], sum(face.surface.type == "plane-surface" for face in faces))

    def test_sat_files(self):
        folder = os.path.join(SAMPLES, "sat")
        names = sorted(n for n in os.listdir(folder) if n.endswith(".sat"))
        self.assertTrue(set(PLANAR) <= set(names))
        for name in names:
            with self.subTest(file=name):
                path = os.path.join(folder, name)
                result = probe("read", path)
                if name in PLANAR:
                    with open(path, newline=None) as f:
                        lines = f.read().splitlines()
                    self.assertEqual(len(result.get("bodies", [])), PLANAR[name], result)
                    self.compare(lines, result)
                else:
                    with open(path, newline=None) as f:
                        self.compare_exact(f.read().splitlines(), result)

    def test_sat_in_drawings(self):
        # AutoCAD's 400, 20800, 21200 and 21500 layouts and BricsCAD's 700.
        for name in ("libredwg_example_2000.dxf", "libredwg_example_2004.dxf", "libredwg_example_2007.dxf",
                     "libredwg_example_2010.dxf", "libredwg_2000_TS1.dxf", "ezdxf_3dsolids_r2010.dxf"):
            doc = ezdxf.readfile(os.path.join(SAMPLES, "dxf", name))
            for index, entity in enumerate(doc.modelspace().query("3DSOLID REGION")):
                with self.subTest(file=name, entity=index, kind=entity.dxftype()):
                    lines = list(entity.acis_data)
                    result = probe_text("\n".join(lines) + "\n")
                    curved = any(line.split()[0].endswith("-surface") and not line.startswith("plane-surface")
                                 for line in lines[3:] if line.split())
                    if curved:
                        self.compare_exact(lines, result)
                    else:
                        self.compare(lines, result, closed=entity.dxftype() == "3DSOLID")


if __name__ == "__main__":
    kvpeer.probe_main(globals())
