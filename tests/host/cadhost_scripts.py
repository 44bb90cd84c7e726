#!/usr/bin/python3
"""Runs build/bin/cadhost on small scripts and checks what it prints and how it exits.

usage: cadhost_scripts.py CADHOST MODULE
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402

CADHOST, MODULE = sys.argv[1], sys.argv[2]
failures = []


def run(args, script, env_extra=None):
    done = kvpeer.cadhost(CADHOST, args, script, os.path.join(workdir, "registry.reg"), env_extra, timeout=60)
    return done.returncode, done.stdout, done.stderr


def check(name, condition, detail):
    if not condition:
        failures.append(f"{name}: {detail}")


ABOUT = "\n** About (Information) **\n{}\n[OK]\n"

with tempfile.TemporaryDirectory() as workdir:
    # The About box names the host release taken from _VERNUM.
    for extra, title in [([], "Kelvane for AutoCAD 2010 version 1.0"),
                         (["--var", "_VERNUM=E.206.0.0"], "Kelvane for AutoCAD 2011 version 1.0"),
                         (["--var", "_VERNUM=Q.0"], "Kelvane for AutoCAD ???? version 1.0")]:
        rc, out, err = run(["--module", MODULE, "--script", "-"] + extra, "KVAbout\n")
        check(f"about {extra}", rc == 0 and ABOUT.format(title) in out, f"rc={rc}\n{out}{err}")

    # A session: unknown commands do not stop the script; unload keeps the menu, reload loads it again.
    script = "NOSUCH\nKVAbout\nARX\nUnload\nKelvane.arx\nKVAbout\nMENUBAR\nARX\nL\n" + MODULE + "\n_KVAbout\n"
    rc, out, err = run(["--module", MODULE, "--script", "-"], script)
    expected_order = [
        "Command: NOSUCH\nUnknown command \"NOSUCH\".  Press F1 for help.\n",
        "Command: KVAbout\n" + ABOUT.format("Kelvane for AutoCAD 2010 version 1.0"),
        "Kelvane.arx successfully unloaded.",
        "Command: KVAbout\nUnknown command \"KVABOUT\".",
        "Command: MENUBAR\n\n1  Kelvane.POP1  Kelvane\n",
        "Menu group Kelvane is already loaded.",
        "Kelvane.arx successfully loaded.",
        "Command: _KVAbout\n" + ABOUT.format("Kelvane for AutoCAD 2010 version 1.0"),
    ]
    position = 0
    for piece in expected_order:
        found = out.find(piece, position)
        check("session", found >= 0, f"missing in order: {piece!r}\n{out}")
        position = max(position, found)
    check("session exit", rc == 0, f"rc={rc} {err}")

    # The cancel token cancels a prompt; the end of input ends the host.
    rc, out, err = run(["--script", "-"], "ARX\n^C\nMENUBAR\n")
    check("cancel", rc == 0 and "Enter an option [?/Load/Unload/Commands]: ^C\n*Cancel*\n" in out
          and "The menu bar is empty." in out, f"rc={rc}\n{out}")

    # A script file is read as well as standard input.
    script_file = os.path.join(workdir, "session.scr")
    with open(script_file, "w") as f:
        f.write("KVAbout\n")
    rc, out, err = run(["--module", MODULE, "--script", script_file], "")
    check("script file", rc == 0 and ABOUT.format("Kelvane for AutoCAD 2010 version 1.0") in out, f"rc={rc}\n{out}")

    # A module that cannot be loaded is reported with the file and the loader's reason.
    missing = os.path.join(workdir, "Missing.arx")
    rc, out, err = run(["--module", missing, "--script", "-"], "KVAbout\n")
    check("missing module", rc != 0 and f"Unable to load {missing}: {missing}: cannot open shared object file" in out
          and "cadhost: cannot load module" in err and "Command:" not in out, f"rc={rc}\n{out}{err}")

    # Bad start-up settings stop the host with the reason.
    rc, out, err = run(["--var", "FACETRES=20", "--script", "-"], "")
    check("bad var", rc == 2 and "Value must be between 0.01 and 10." in err, f"rc={rc}\n{err}")

    # --module and --var take one value each: a drawing named after them is
    # opened, not loaded as a module or read as a setting.
    blank = os.path.join(workdir, "blank.dxf")
    rc, out, err = run(["--save", blank, "--script", "-"], "")
    check("save blank", rc == 0 and os.path.exists(blank), f"rc={rc}\n{out}{err}")
    rc, out, err = run(["--module", MODULE, "--var", "FACETRES=2", blank, "--script", "-"], "KVAbout\n")
    check("drawing after options", rc == 0 and ABOUT.format("Kelvane for AutoCAD 2010 version 1.0") in out,
          f"rc={rc}\n{out}{err}")

    # The private temporary folder is gone when the host ends.
    tmpdir = os.path.join(workdir, "tmp")
    os.mkdir(tmpdir)
    rc, out, err = run(["--module", MODULE, "--script", "-"], "KVAbout\n", {"TMPDIR": tmpdir})
    check("temp folder", rc == 0 and os.listdir(tmpdir) == [], f"rc={rc} left: {os.listdir(tmpdir)}")

    # After its allocator restart the host still goes by its name (ps -C, pgrep).
    host, _ = kvpeer.cadhost_at_prompt(CADHOST, ["--script", "-"], os.path.join(workdir, "registry.reg"))
    with open(f"/proc/{host.pid}/comm") as f:
        name = f.read().strip()
    host.communicate("", timeout=60)
    check("process name", name == "cadhost", name)

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("cadhost scripts: all passed")
