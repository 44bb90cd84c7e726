"""cadhost opens a drawing built with ezdxf and saves it (--save, then the
SAVEAS and SAVE commands of a script); ezdxf reads each file back with the
same entities, handles, layers, colours and solid, and a bad file gives one
message naming it. Drawings of every curve kind (R12 and R2010) come back
with every curve where it was.

usage: cadhost_open_save.py CADHOST
"""
import os
import subprocess
import sys
import tempfile

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")


def run(args, script=""):
    return subprocess.run(args, input=script, capture_output=True, text=True, timeout=120)


def check(original, saved):
    result = run([sys.executable, os.path.join(SUPPORT, "check_drawing.py"), original, saved])
    if result.returncode != 0:
        print("%s differs from %s:\n%s" % (saved, original, result.stdout))
        return False
    return True


def curves_come_back(cadhost, folder):
    ok = True
    for version in ("R12", "R2010"):
        made = os.path.join(folder, "curves_%s.dxf" % version)
        saved = os.path.join(folder, "curves_%s_saved.dxf" % version)
        subprocess.run([sys.executable, os.path.join(SUPPORT, "make_curves.py"), made, version], check=True)
        result = run([cadhost, made, "--save", saved])
        if result.returncode != 0:
            print("cadhost failed on %s: %s %s" % (made, result.stdout, result.stderr))
            ok = False
            continue
        result = run([sys.executable, os.path.join(SUPPORT, "check_curves.py"), made, saved])
        if result.returncode != 0:
            print("%s differs from %s:\n%s" % (saved, made, result.stdout))
            ok = False
    return ok


def main():
    cadhost = sys.argv[1]
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        ok &= curves_come_back(cadhost, folder)
        made = os.path.join(folder, "made.dxf")
        subprocess.run([sys.executable, os.path.join(SUPPORT, "make_drawing.py"), made], check=True)
        saved = os.path.join(folder, "saved.dxf")
        script_saved = os.path.join(folder, "script_saved.dxf")
        result = run([cadhost, made, "--save", saved], "SAVEAS\n%s\nSAVE\n\n" % script_saved)
        if result.returncode != 0:
            print("cadhost failed: %s %s" % (result.stdout, result.stderr))
            return 1
        ok &= check(made, saved)
        ok &= check(made, script_saved)

        bad = os.path.join(folder, "bad.dxf")
        with open(bad, "w") as f:
            f.write("not a drawing\n")
        result = run([cadhost, bad])
        if result.returncode == 0 or bad not in result.stdout + result.stderr:
            print("a bad file should fail with its name: %r %r" % (result.stdout, result.stderr))
            ok = False
        # Within a session, a failed OPEN keeps the drawing that was open.
        kept = os.path.join(folder, "kept.dxf")
        result = run([cadhost, made], "OPEN\n%s\nSAVEAS\n%s\n" % (bad, kept))
        if "not a DXF file" not in result.stdout:
            print("OPEN of a bad file should say what is wrong: %r" % result.stdout)
            ok = False
        ok &= check(made, kept)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
