"""cadhost killed (SIGKILL) at random points while it opens and saves a
drawing of about 150 MB, 20 times with a fixed seed: the target is always the
old drawing or the new one whole (ezdxf reads the new one; each killed run's
target is compared with it byte for byte), and the next start of the host
removes what the killed ones left: their temporary files beside the target
and their private folders.

usage: cadhost_killed_save.py CADHOST MAKE_LARGE_DRAWING
"""
import hashlib
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

import ezdxf

CADHOST, MAKE_LARGE = sys.argv[1:3]
KILLS = 20
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 22), b""):
            h.update(block)
    return h.hexdigest()


def host(args, env):
    return subprocess.Popen([CADHOST, "--script", "-", *args], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def timed(args, env):
    start = time.monotonic()
    rc = host(args, env).wait()
    return rc, time.monotonic() - start


with tempfile.TemporaryDirectory() as work:
    temp = os.path.join(work, "tmp")
    out = os.path.join(work, "out")
    os.mkdir(temp)
    os.mkdir(out)
    env = dict(os.environ, TMPDIR=temp)
    large = os.path.join(work, "large.dxf")
    subprocess.run([MAKE_LARGE, large, "150"], check=True)

    old_doc = ezdxf.new("R2010")
    old_doc.modelspace().add_line((0, 0, 0), (1, 1, 0))
    target = os.path.join(out, "target.dxf")
    old_path = os.path.join(work, "old.dxf")
    old_doc.saveas(old_path)
    with open(old_path, "rb") as f:
        old = f.read()

    # The new drawing, saved whole once: ezdxf reads it, and its bytes are
    # what a killed save must have written when the target is not the old one.
    reference = os.path.join(work, "reference.dxf")
    rc, whole = timed([large, "--save", reference], env)
    check("reference save", rc == 0, f"rc={rc}")
    new_doc = ezdxf.readfile(reference)
    check("reference read by ezdxf", len(new_doc.modelspace()) == 11, len(new_doc.modelspace()))
    new_digest = digest(reference)
    del new_doc
    _, opening = timed([large], env)

    rng = random.Random(12)
    outcomes = {"old": 0, "new": 0}
    left_seen = 0
    for k in range(KILLS):
        with open(target, "wb") as f:
            f.write(old)
        process = host([large, "--save", target], env)
        # Most kills fall into the save, which follows the opening.
        time.sleep(rng.uniform(0.7 * opening, 1.1 * whole))
        process.send_signal(signal.SIGKILL)
        process.wait()
        with open(target, "rb") as f:
            head = f.read(len(old) + 1)
        if head == old:
            outcomes["old"] += 1
        elif digest(target) == new_digest:
            outcomes["new"] += 1
        else:
            check(f"kill {k}", False, f"the target is neither the old drawing nor the new one "
                                      f"({os.path.getsize(target)} bytes)")
        left_seen += len([n for n in os.listdir(out) if ".kvtmp" in n]) + len(os.listdir(temp))

    # The next start clears what the killed hosts left, and ends clean.
    rc, _ = timed([], env)
    left = [n for n in os.listdir(out) if n != "target.dxf"] + os.listdir(temp)
    check("next start", rc == 0 and left == [], f"rc={rc}, left: {left}")
    print(f"{KILLS} kills: target old {outcomes['old']}, new {outcomes['new']}; "
          f"leftovers seen after kills {left_seen}, after the next start {len(left)}; "
          f"open {opening:.2f} s, open and save {whole:.2f} s")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("killed saves: all passed")
