"""cadhost's DXFIN of a drawing with blocks: imported twice into a drawing
that has a BOX block of its own, model space holds the references twice
under new handles, each block the references name is defined once, BOX
keeps the drawing's own definition, and the saved drawing passes ezdxf's
audit.

usage: cadhost_dxfin_blocks.py CADHOST
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import kvpeer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    cadhost = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        source = f"{folder}/blocks.dxf"
        subprocess.run(["/usr/bin/python3", f"{HERE}/make_blocks.py", source, f"{folder}/expected.txt"],
                       check=True)
        # Imported into an empty drawing: everything but attributes comes along.
        script = f"DXFIN\n{source}\nDXFIN\n{source}\n"
        registry = f"{folder}/registry.reg"
        done = kvpeer.cadhost(cadhost, ["--script", "-", "--save", f"{folder}/twice.dxf"], script, registry)
        print(done.stdout + done.stderr)
        problems = []
        if done.returncode != 0:
            problems.append(f"cadhost exited with {done.returncode}")
        for left in ("1 ATTDEF object(s) left out", "1 ATTRIB object(s) left out"):
            if left not in done.stdout:
                problems.append(f"not reported: {left}")
        checked = subprocess.run(["/usr/bin/python3", f"{HERE}/check_blocks.py", source, f"{folder}/twice.dxf",
                                  "--imported", "2"], capture_output=True, text=True)
        print(checked.stdout + checked.stderr)
        if checked.returncode != 0:
            problems.append("the imported blocks and references differ")
        original = ezdxf.readfile(source)
        twice = ezdxf.readfile(f"{folder}/twice.dxf")
        want = [e.matrix44() for e in original.modelspace()]
        got = [e.matrix44() for e in twice.modelspace()]
        for i, m in enumerate(got):
            if any(abs(a - b) > 1e-9 for a, b in zip(m, want[i % len(want)])):
                problems.append(f"reference {i} is placed elsewhere")

        # A drawing with its own BOX keeps it; NEST's BOX is that BOX.
        own = ezdxf.new("R2010")
        own.blocks.new("BOX").add_point((7, 7))
        own.saveas(f"{folder}/own.dxf")
        done = kvpeer.cadhost(cadhost, ["--script", "-", "--save", f"{folder}/own_saved.dxf", f"{folder}/own.dxf"],
                              f"DXFIN\n{source}\n", registry)
        saved = ezdxf.readfile(f"{folder}/own_saved.dxf")
        if done.returncode != 0 or saved.audit().has_errors:
            problems.append(f"into a drawing with its own BOX: exit {done.returncode} or audit errors")
        box = [e.dxftype() for e in saved.blocks.get("BOX")]
        if box != ["POINT"]:
            problems.append(f"the drawing's own BOX became {box}")
        if "NEST" not in saved.blocks or [e.dxf.name for e in saved.blocks.get("NEST").query("INSERT")] != ["BOX"]:
            problems.append("NEST is missing or does not place BOX")
        return kvpeer.report(["FAILED " + p for p in problems])


if __name__ == "__main__":
    sys.exit(main())
