"""KVUnion runs out of memory inside cadhost (an address-space limit, as
ulimit -v sets it): the command fails with a message, the drawing is as it
was (ezdxf finds both meshes in the saved drawing, unchanged), and the next
command runs.

The limit is raised in steps from below until the host opens the drawing;
the Boolean needs far more than the opening, so the first limit that lets
the host open it stops the Boolean. glibc's malloc is kept to one arena, so
that the address space the host reserves follows what it uses.

usage: cadhost_out_of_memory.py CADHOST MODULE [--sanitizers]

With --sanitizers (a build under the address sanitizer, which reserves
terabytes of address space) the limit cannot be set: the test reports
itself skipped (exit status 77).
"""
import os
import resource
import sys
import tempfile

import ezdxf

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
sys.path.insert(0, SUPPORT)
from make_large_polyface import sphere_faces  # noqa: E402
import kvpeer  # noqa: E402

CADHOST, MODULE = sys.argv[1:3]
if "--sanitizers" in sys.argv[3:]:
    print("skipped: the sanitizers reserve terabytes of address space, which an address-space limit forbids")
    sys.exit(77)


def limited(megabytes):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
    return set_limit


with tempfile.TemporaryDirectory() as work:
    drawing, saved, registry = (os.path.join(work, n) for n in ("spheres.dxf", "saved.dxf", "registry.reg"))
    doc = ezdxf.new("R2010")
    meshes = []
    for shift in (0.0, 7.0):
        mesh = doc.modelspace().add_polyface()
        mesh.append_faces([[(x + shift, y, z) for x, y, z in face] for face in sphere_faces(10.0, 120, 80)])
        mesh.optimize()
        meshes.append((mesh.dxf.handle, len(mesh.vertices)))
    doc.saveas(drawing)
    kvpeer.registry(registry, 0, 0)
    env = {"GLIBC_TUNABLES": "glibc.malloc.arena_max=1"}
    script = f"KVUnion\n{meshes[0][0]} {meshes[1][0]}\n\nKVAbout\n"
    outcome = None
    for megabytes in range(20, 2049, 10):
        if os.path.exists(saved):
            os.remove(saved)
        done = kvpeer.cadhost(CADHOST, ["--module", MODULE, "--script", "-", "--save", saved, drawing], script,
                              registry, env, timeout=600, preexec_fn=limited(megabytes))
        out = done.stdout + done.stderr
        if "Command: KVUnion" not in out:
            continue  # not even the drawing fits
        outcome = (megabytes, done.returncode, out)
        break
    if outcome is None:
        print("the host never opened the drawing under 2 GB of address space")
        sys.exit(1)
    megabytes, rc, out = outcome
    problems = []
    if rc != 0:
        problems.append(f"the host ended with status {rc}")
    if "KVUNION failed: not enough memory. The drawing is as it was before the command." not in out \
            and "Failure [" not in out:
        problems.append("no failure reported: the Boolean did not run out of memory at this limit")
    if "Kelvane for AutoCAD 2010 version 1.0" not in out.split("Command: KVAbout", 1)[-1]:
        problems.append("the next command did not run")
    if os.path.exists(saved):
        kept = [(e.dxf.handle, len(e.vertices)) for e in ezdxf.readfile(saved).modelspace()]
        if kept != meshes:
            problems.append(f"the drawing changed: {kept}, was {meshes}")
    else:
        problems.append("the drawing was not saved")
    if problems:
        print(f"at {megabytes} MB of address space:\n" + "\n".join(problems) + "\n" + out[-3000:])
        sys.exit(1)
    print(f"at {megabytes} MB of address space KVUnion ran out of memory; the drawing stayed, the host went on")
