#!/usr/bin/python3
"""Peer checks of the host's solid entities against ezdxf's ACIS module.

- SAT that acisOut writes loads in ezdxf: a closed mesh of the same volume.
- SAT that ezdxf writes reads in acisIn into one 3D solid of the same volume.
- Every sample SAT file and every 3D solid and region of the sample drawings
  reads with the volume ezdxf's parse of it encloses; curved ones (which
  ezdxf does not measure) read into closed facets with a volume.
- A drawing holding a solid changed by a Boolean passes ezdxf's audit and
  its solid has the volume the host computed.
"""
import json
import os
import sys
import tempfile
import unittest

import ezdxf
from ezdxf.acis import api as acis

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import kvpeer  # noqa: E402
from kvpeer import PLANAR, close, ezdxf_faces, ezdxf_layout, ezdxf_meshes, ezdxf_volume  # noqa: E402

PROBE = ""
SAMPLES = ""
OK = 0


def probe(*args):
    return json.loads(kvpeer.run_probe(PROBE, args, 300).splitlines()[-1])


def is_curved(lines):
    """True for SAT text whose bodies use a surface other than a plane
    (records may carry a leading number: "-12 cone-surface ...")."""
    for line in lines[3:]:
        for token in line.split()[:2]:
            if token.endswith("-surface") and token != "plane-surface":
                return True
    return False


class AcisOutReadsInEzdxf(unittest.TestCase):
    def test_boolean_result(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "out.sat")
            result = probe("acisout", path)
            self.assertEqual(result["status"], OK)
            [ours] = result["entities"]
            with open(path) as f:
                text = f.read()
            self.assertTrue(text.startswith("700 "))
            [body] = acis.load(text)
            self.assertEqual(len(ezdxf_faces(body)), ours["faces"])
            self.assertTrue(close(ezdxf_volume(body), ours["volume"]), (ezdxf_volume(body), ours))
            # mesh_from_body fans every face as if convex: closedness only.
            [mesh] = acis.mesh_from_body(body)
            self.assertTrue(mesh.diagnose().is_closed_surface)


class EzdxfSatReadsInAcisIn(unittest.TestCase):
    def test_bodies_from_meshes(self):
        for version in (700, 20800):
            for name, mesh in ezdxf_meshes().items():
                with self.subTest(version=version, mesh=name), tempfile.TemporaryDirectory() as folder:
                    text = "\n".join(acis.export_sat([acis.body_from_mesh(mesh)], version=version))
                    path = os.path.join(folder, "ezdxf.sat")
                    with open(path, "w") as f:
                        f.write(text)
                    result = probe("acisin", path)
                    self.assertEqual(result["status"], OK, result)
                    [ours] = result["entities"]
                    self.assertEqual(ours["class"], "AcDb3dSolid")
                    self.assertEqual(ours["faces"], len(mesh.faces))
                    expected = ezdxf_volume(acis.load(text)[0])
                    self.assertTrue(close(ours["volume"], expected), (ours, expected))


class Samples(unittest.TestCase):
    def check(self, lines, ours, kind):
        """ours: the probe's entities for the bodies of lines."""
        if is_curved(lines):
            for entity in ours:
                self.assertEqual(entity["status"], OK, entity)
                self.assertGreater(entity["faces"], 0, entity)
                if entity["class"] == "AcDb3dSolid":
                    self.assertGreater(entity["volume"], 0, entity)
            return
        bodies = acis.load(ezdxf_layout(lines))
        if kind == "3DSOLID":
            expected = sum(ezdxf_volume(body) for body in bodies)
            self.assertGreater(expected, 0)
            [entity] = ours
            self.assertEqual(entity["status"], OK, entity)
            self.assertTrue(close(entity["volume"], expected), (entity, expected))
        else:
            self.assertEqual(len(ours), len(bodies))
            for body, entity in zip(bodies, ours):
                self.assertEqual(entity["status"], OK, entity)
                self.assertEqual(entity["faces"], len(ezdxf_faces(body)))
                if entity["class"] == "AcDb3dSolid":
                    self.assertTrue(close(entity["volume"], ezdxf_volume(body)), (entity, ezdxf_volume(body)))

    def test_sat_files(self):
        folder = os.path.join(SAMPLES, "sat")
        planar = 0
        for name in sorted(n for n in os.listdir(folder) if n.endswith(".sat")):
            with self.subTest(file=name):
                path = os.path.join(folder, name)
                result = probe("acisin", path)
                with open(path, newline=None) as f:
                    lines = f.read().splitlines()
                if name not in PLANAR:
                    self.assertTrue(is_curved(lines))
                    self.assertEqual(result["status"], OK, result)
                    self.assertTrue(result["entities"], result)
                    self.check(lines, result["entities"], "SAT")
                else:
                    planar += 1
                    self.assertEqual(result["status"], OK, result)
                    self.assertTrue(all(e["class"] == "AcDb3dSolid" for e in result["entities"]), result)
                    self.check(lines, result["entities"], "SAT")
        self.assertGreaterEqual(planar, 7)

    def test_solids_of_drawings(self):
        folder = os.path.join(SAMPLES, "dxf")
        seen = 0
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".dxf") or "r12" in name:
                continue
            doc = ezdxf.readfile(os.path.join(folder, name))
            theirs = {e.dxf.handle: e for e in doc.modelspace().query("3DSOLID REGION")}
            if not theirs:
                continue
            ours = {e["handle"]: e for e in probe("dxfsolids", os.path.join(folder, name))["entities"]}
            self.assertEqual(set(ours), set(theirs), name)
            for handle, entity in theirs.items():
                with self.subTest(file=name, handle=handle, kind=entity.dxftype()):
                    seen += 1
                    lines = list(entity.acis_data)
                    self.check(lines, [ours[handle]], entity.dxftype())
        self.assertGreater(seen, 5)


class ChangedSolidInADrawing(unittest.TestCase):
    def test_ezdxf_reads_the_boolean_result(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "boolean.dxf")
            [ours] = probe("booleandxf", path)["entities"]
            doc = ezdxf.readfile(path)
            auditor = doc.audit()
            self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
            [solid] = doc.modelspace().query("3DSOLID")
            self.assertEqual(solid.dxf.color, 5)
            lines = list(solid.acis_data)
            self.assertTrue(lines[0].startswith("700 "), lines[0])
            [body] = acis.load(lines)
            self.assertTrue(close(ezdxf_volume(body), ours["volume"]), (ezdxf_volume(body), ours))
            self.assertTrue(acis.mesh_from_body(body)[0].diagnose().is_closed_surface)


if __name__ == "__main__":
    kvpeer.probe_main(globals())
