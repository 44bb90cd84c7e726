#!/usr/bin/python3
"""KVOptions driven by cadhost scripts: the form answered line by line, the
settings checked in the registry file the host writes.

usage: cadhost_scripts.py CADHOST MODULE
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402

CADHOST, MODULE = sys.argv[1], sys.argv[2]
failures = []


def run(script, registry, extra=()):
    done = kvpeer.cadhost(CADHOST, ["--module", MODULE, "--script", "-", *extra], script, registry, timeout=60)
    return done.returncode, done.stdout + done.stderr


def settings(registry):
    """The three values as the REGEDIT4 file holds them."""
    if not os.path.exists(registry):
        return {}
    with open(registry, encoding="utf-8") as f:
        text = f.read()
    values = {}
    for name, value in re.findall(r'^"(\w+)"=(.*)$', text, re.M):
        if value.startswith("dword:"):
            number = int(value[6:], 16)
            values[name] = number - (1 << 32) if number >= 1 << 31 else number
        else:
            values[name] = float(value.strip('"'))
    return values


def check(name, condition, detail):
    if not condition:
        failures.append(f"{name}: {detail}")


with tempfile.TemporaryDirectory() as work:
    registry = os.path.join(work, "registry.reg")

    # An empty store opens on the defaults and the host's FACETRES; the end of the script cancels.
    rc, out = run("KVOptions\n", registry, ["--var", "FACETRES=5.005"])
    check("defaults", rc == 0 and "(o) Either mesh or solid, whichever is selected first" in out
          and "(o) Display an error message and cancel the command" in out
          and "Resolution of mesh created from solid = 50 (0 to 100)" in out and "*Cancel*" in out, out)
    check("defaults write nothing", settings(registry) == {}, settings(registry))

    # Answers in a script, then OK; a second run reopens on them and cancels.
    rc, out = run("KVOptions\nMesh\nResolution = 100\nExport\nOK\nKVOptions\nSolid\nCancel\n", registry)
    check("ok", settings(registry) == {"Result": 1, "Facetres": 10.0, "Limit": 2}, f"{settings(registry)}\n{out}")
    check("reopened", out.count("(o) Mesh") == 1 and "Resolution of mesh created from solid = 100" in out, out)

    # OK untouched after a stored 0.5.
    with open(registry, "w", encoding="utf-8") as f:
        f.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tenvik\\Kelvane for AutoCAD]\n"Facetres"="0.5"\n')
    rc, out = run("KVOptions\n\n", registry)
    check("0.5 becomes 0.4096", settings(registry) == {"Result": 2, "Facetres": 0.4096, "Limit": 0},
          f"{settings(registry)}\n{out}")

    # A registry that cannot be written: OK reports it with the file and the
    # reason, and the session goes on with what the user chose: the dialog
    # reopens on it and the next KVUnion makes a solid (the default would
    # make a mesh of two meshes).
    import ezdxf
    drawing = os.path.join(work, "boxes.dxf")
    doc = ezdxf.new("R2010")
    handles = []
    for x in (0, 1):
        box = doc.modelspace().add_polyface()
        p = [(x, 0, 0), (x + 2, 0, 0), (x + 2, 2, 0), (x, 2, 0), (x, 0, 2), (x + 2, 0, 2), (x + 2, 2, 2), (x, 2, 2)]
        box.append_faces([[p[i] for i in q] for q in
                          ((0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7))])
        box.optimize()
        handles.append(box.dxf.handle)
    doc.saveas(drawing)
    folder = os.path.join(work, "folder.reg")
    os.mkdir(folder)
    foreign = os.path.join(work, "foreign.reg")
    with open(foreign, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n")
    unwritable = [(folder, "it is a folder"), (foreign, "does not begin with REGEDIT4")]
    if os.geteuid() != 0:
        readonly = os.path.join(work, "readonly.reg")
        with open(readonly, "w") as f:
            f.write("REGEDIT4\n")
        os.chmod(readonly, 0o444)
        unwritable.append((readonly, "read-only"))
    for path, reason in unwritable:
        saved = os.path.join(work, "union.dxf")
        rc, out = run(f"KVOptions\nSolid\nOK\nKVOptions\nCancel\nKVUnion\n{handles[0]} {handles[1]}\n\n", path,
                      ["--save", saved, drawing])
        message = f"Unable to save the settings: {path}: "
        check(f"unwritable {reason}: message", rc == 0 and message in out and reason in out
              and out.count("Unable to save the settings") == 1, out)
        check(f"unwritable {reason}: reopened", out.count("(o) Solid") == 1, out)
        types = [e.dxftype() for e in ezdxf.readfile(saved).modelspace()] if os.path.exists(saved) else []
        check(f"unwritable {reason}: next command", types == ["3DSOLID"], f"{types}\n{out}")
    check("foreign file kept", open(foreign).read() == "Windows Registry Editor Version 5.00\n", open(foreign).read())

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("all cadhost scripts passed")
