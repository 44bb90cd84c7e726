"""cadhost's DXFIN from a script: two plans made by ezdxf join an empty
drawing with their layers, a file that cannot be read is named and changes
nothing, and the saved drawing passes ezdxf's audit; the example drawing's
polyface meshes and 3D solid, imported twice, come back vertex for vertex.

usage: cadhost_dxfin.py CADHOST EXAMPLE.dxf
"""
import os
import sys
import tempfile

import ezdxf

from plan_drawings import audit, make

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402


def summary(e):
    """What an imported entity must keep: kind, layer, colour, and its
    vertices and face records or its ACIS data."""
    if e.dxftype() == "POLYLINE":
        body = [tuple(v.dxf.location) + tuple(v.dxf.get(k, 0) for k in ("vtx0", "vtx1", "vtx2", "vtx3"))
                for v in e.vertices]
    else:
        body = list(getattr(e, "acis_data", []))
    return e.dxftype(), e.dxf.layer, e.dxf.color, body


def main():
    cadhost = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        make(folder)
        script = (f"DXFIN\n{folder}/plan1.dxf\n_dxfin\n{folder}/missing.dxf\n"
                  f"_DXFIN\n{folder}/plan2.dxf\n")
        registry = f"{folder}/registry.reg"
        done = kvpeer.cadhost(cadhost, ["--script", "-", "--save", f"{folder}/saved.dxf"], script, registry)
        print(done.stdout + done.stderr)
        problems = []
        if done.returncode != 0:
            problems.append(f"cadhost exited with {done.returncode}")
        if f"{folder}/missing.dxf: cannot open the file" not in done.stdout:
            problems.append("the missing file is not named")
        if audit(f"{folder}/saved.dxf") != 0:
            problems.append("ezdxf's audit found errors")
        doc = ezdxf.readfile(f"{folder}/saved.dxf")
        kinds = sorted(e.dxftype() for e in doc.modelspace())
        if kinds != ["ARC", "CIRCLE", "LINE", "LWPOLYLINE", "POLYLINE", "TEXT"]:
            problems.append(f"model space holds {kinds}")
        handles = [e.dxf.handle for e in doc.modelspace()]
        if len(set(handles)) != len(handles):
            problems.append("handles repeat")
        example = sys.argv[2]
        script = f"DXFIN\n{example}\nDXFIN\n{example}\n"
        done = kvpeer.cadhost(cadhost, ["--script", "-", "--save", f"{folder}/twice.dxf"], script, registry)
        if done.returncode != 0 or audit(f"{folder}/twice.dxf") != 0:
            problems.append(f"the example imported twice: exit {done.returncode} or audit errors")
        original = list(ezdxf.readfile(example).modelspace())
        twice = list(ezdxf.readfile(f"{folder}/twice.dxf").modelspace())
        if len(twice) != 2 * len(original):
            problems.append(f"{len(twice)} entities after importing {len(original)} twice")
        for i, e in enumerate(original):
            for copy in twice[i::len(original)]:
                if summary(copy) != summary(e):
                    problems.append(f"{e.dxftype()} {e.dxf.handle} came back changed as {copy.dxf.handle}")
        for p in problems:
            print("FAILED", p)
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
