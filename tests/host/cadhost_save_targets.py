"""cadhost saves onto targets that are not plain files, or that another user
prepared: a FIFO, a device, a symbolic link, a hard-linked file, a file of
another owner, a read-only folder, a full filesystem and a folder with links
planted at guessable names. After each the target holds the old content or
the new drawing whole, and no temporary file stays. The open drawing does not
depend on its file: truncated and rewritten meanwhile, SAVE writes what was
opened.

usage: cadhost_save_targets.py CADHOST
"""
import contextlib
import os
import stat
import subprocess
import sys
import tempfile

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
sys.path.insert(0, SUPPORT)
import kvpeer  # noqa: E402

CADHOST = sys.argv[1]
ROOT = os.geteuid() == 0
failures = []
skipped = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def run(args, script="", env=None):
    done = kvpeer.cadhost(CADHOST, ["--script", "-", *args], script, env=env)
    return done.returncode, done.stdout + done.stderr


def same_drawing(original, saved):
    done = subprocess.run([sys.executable, os.path.join(SUPPORT, "check_drawing.py"), original, saved],
                          capture_output=True, text=True, timeout=300)
    return done.returncode == 0, done.stdout


def content(path):
    with open(path, "rb") as f:
        return f.read()


def leftovers(folder):
    return [name for name in os.listdir(folder) if ".kvtmp" in name]


@contextlib.contextmanager
def tmpfs(folder, size):
    """A small filesystem of its own, when this test may mount one."""
    os.makedirs(folder)
    if not ROOT or subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                                  capture_output=True).returncode != 0:
        yield None
        return
    try:
        yield folder
    finally:
        subprocess.run(["umount", "-l", folder])


with tempfile.TemporaryDirectory() as work:
    made = os.path.join(work, "made.dxf")
    subprocess.run([sys.executable, os.path.join(SUPPORT, "make_drawing.py"), made], check=True)
    old = b"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"

    # Nodes that are no file are refused and stay what they were.
    fifo = os.path.join(work, "fifo.dxf")
    os.mkfifo(fifo)
    rc, out = run([made, "--save", fifo])
    check("fifo", rc != 0 and "FIFO" in out and "left alone" in out and stat.S_ISFIFO(os.lstat(fifo).st_mode),
          f"rc={rc}\n{out}")
    rc, out = run([made], f"SAVEAS\n{fifo}\n")
    check("fifo SAVEAS", "FIFO" in out and stat.S_ISFIFO(os.lstat(fifo).st_mode), out)
    if ROOT:
        device = os.path.join(work, "null.dxf")
        os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        rc, out = run([made, "--save", device])
        check("device", rc != 0 and "character device" in out and stat.S_ISCHR(os.lstat(device).st_mode),
              f"rc={rc}\n{out}")
    else:
        skipped.append("device: making a device node needs root")
    folder_target = os.path.join(work, "folder.dxf")
    os.mkdir(folder_target)
    rc, out = run([made, "--save", folder_target])
    check("folder", rc != 0 and "a folder" in out and os.path.isdir(folder_target), f"rc={rc}\n{out}")

    # A symbolic link is followed; the link stays a link.
    real = os.path.join(work, "real.dxf")
    link = os.path.join(work, "link.dxf")
    with open(real, "wb") as f:
        f.write(old)
    os.symlink("real.dxf", link)
    rc, out = run([made, "--save", link])
    ok, detail = same_drawing(made, real)
    check("symlink", rc == 0 and os.path.islink(link) and ok, f"rc={rc}\n{out}\n{detail}")

    # A file with another hard link is refused: replacing it would break the link.
    linked = os.path.join(work, "linked.dxf")
    with open(linked, "wb") as f:
        f.write(old)
    os.link(linked, os.path.join(work, "other-name.dxf"))
    rc, out = run([made, "--save", linked])
    check("hard link", rc != 0 and "hard link" in out and content(linked) == old and os.stat(linked).st_nlink == 2,
          f"rc={rc}\n{out}")

    # The owner, group and mode of the file saved over are kept.
    owned = os.path.join(work, "owned.dxf")
    with open(owned, "wb") as f:
        f.write(old)
    os.chmod(owned, 0o640)
    if ROOT:
        os.chown(owned, 4321, 4322)
    rc, out = run([made, "--save", owned])
    info = os.stat(owned)
    check("owner and mode", rc == 0 and stat.S_IMODE(info.st_mode) == 0o640 and
          (not ROOT or (info.st_uid, info.st_gid) == (4321, 4322)), f"rc={rc} {oct(info.st_mode)} {info.st_uid}\n{out}")

    # Links planted at every name the old scheme would have used for the next
    # processes point at a victim; the save uses none of them.
    planted = os.path.join(work, "planted")
    os.mkdir(planted)
    victim = os.path.join(work, "victim")
    with open(victim, "wb") as f:
        f.write(b"victim")
    target = os.path.join(planted, "drawing.dxf")
    with open(target, "wb") as f:
        f.write(old)
    with open("/proc/sys/kernel/ns_last_pid") as f:
        last = int(f.read())
    for pid in range(last + 1, last + 400):
        os.symlink(victim, f"{target}.kvtmp{pid}")
    rc, out = run([made, "--save", target])
    ok, detail = same_drawing(made, target)
    check("planted links", rc == 0 and ok and content(victim) == b"victim" and len(leftovers(planted)) == 399,
          f"rc={rc}\n{out}\n{detail}")

    # A folder that cannot be written: the old file stays, nothing is left.
    readonly = os.path.join(work, "readonly")
    with tmpfs(readonly, "1m") as mounted:
        ro_target = os.path.join(readonly, "drawing.dxf")
        with open(ro_target, "wb") as f:
            f.write(old)
        if mounted:
            subprocess.run(["mount", "-o", "remount,ro", mounted], check=True)
        elif not ROOT:
            os.chmod(readonly, 0o555)
        if mounted or not ROOT:
            rc, out = run([made, "--save", ro_target])
            check("read-only folder", rc != 0 and content(ro_target) == old and not leftovers(readonly)
                  and "cannot" in out, f"rc={rc}\n{out}")
            os.chmod(readonly, 0o755) if not mounted else None
        else:
            skipped.append("read-only folder: root writes anywhere and tmpfs cannot be mounted here")

    # A full filesystem: the save fails part way; the old file stays whole.
    full = os.path.join(work, "full")
    with tmpfs(full, "96k") as mounted:
        if mounted:
            full_target = os.path.join(full, "drawing.dxf")
            with open(full_target, "wb") as f:
                f.write(old)
            large = os.path.join(work, "large.dxf")
            subprocess.run([sys.executable, "-c", "import ezdxf, sys\n"
                            "doc = ezdxf.new('R2010')\n"
                            "for i in range(4000): doc.modelspace().add_line((i, 0, 0), (i, 1, 0))\n"
                            "doc.saveas(sys.argv[1])", large], check=True)
            rc, out = run([large, "--save", full_target])
            check("full filesystem", rc != 0 and "No space left on device" in out and content(full_target) == old
                  and not leftovers(full), f"rc={rc}\n{out}\n{os.listdir(full)}")
        else:
            skipped.append("full filesystem: mounting a small tmpfs needs root")

    # The drawing's file truncated, then rewritten, while the drawing is open:
    # SAVE (to that same file) writes the drawing that was opened.
    source = os.path.join(work, "source.dxf")
    with open(made, "rb") as f, open(source, "wb") as g:
        g.write(f.read())
    host, output = kvpeer.cadhost_at_prompt(CADHOST, ["--script", "-", source], stderr=subprocess.STDOUT)
    with open(source, "r+b") as f:
        f.truncate(10)
    with open(source, "wb") as f:
        f.write(old)
    rest, _ = host.communicate("SAVE\n\n", timeout=120)
    ok, detail = same_drawing(made, source)
    check("file changed while open", host.returncode == 0 and ok, f"rc={host.returncode}\n{output}{rest}\n{detail}")

for reason in skipped:
    print(f"skipped: {reason}")
if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("save targets: all passed")
