"""A polyface mesh of 63,600 face records that ezdxf wrote opens in cadhost
whole and combines: KVUnion of it and a box gives one 3D solid (a mesh cut
short is open: "the shell is not closed"), which ezdxf reads back with the
faces of both.

usage: cadhost_large_polyface.py CADHOST MODULE
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
sys.path.insert(0, SUPPORT)
import kvpeer  # noqa: E402

CADHOST, MODULE = sys.argv[1:3]


with tempfile.TemporaryDirectory() as work:
    made, saved, registry = (os.path.join(work, name) for name in ("made.dxf", "saved.dxf", "registry.reg"))
    subprocess.run([sys.executable, os.path.join(SUPPORT, "make_large_polyface.py"), made], check=True)
    kvpeer.registry(registry, 0, 0)
    sphere, box = ezdxf.readfile(made).modelspace()
    rc, out = kvpeer.run_cadhost(CADHOST, MODULE, made, f"KVUnion\n{sphere.dxf.handle} {box.dxf.handle}\n\n", saved,
                                 registry, timeout=600)
    if rc != 0 or "Failure" in out:
        print(f"KVUnion failed: rc={rc}\n{out}")
        sys.exit(1)
    result = [e for e in ezdxf.readfile(saved).modelspace()]
    if len(result) != 1 or result[0].dxftype() != "3DSOLID":
        print(f"expected one 3D solid, found {[e.dxftype() for e in result]}")
        sys.exit(1)
    # Two lumps, each face of the sphere and of the box a SAT face record.
    faces = sum(1 for line in result[0].acis_data if line.startswith("face "))
    if faces != 63600 + 12:
        print(f"the union has {faces} faces, expected {63600 + 12}")
        sys.exit(1)
print("large polyface: opened whole, combined, saved")
