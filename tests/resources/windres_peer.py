#!/usr/bin/python3
"""The options dialog template as our resource compiler writes it, checked
against GNU windres (binutils-mingw-w64) compiling the same Kelvane.rc with
MinGW's winres.h, and against the dialog the product describes.

usage: windres_peer.py WINDRES MINGW_INCLUDE RESOURCE_SCRIPT GENERATED_CPP WORK_FOLDER
"""
import os
import re
import struct
import subprocess
import sys

WINDRES, MINGW_INCLUDE, SCRIPT, GENERATED, WORK = sys.argv[1:6]
RT_DIALOG, OPTIONS = 5, 201
ATOMS = {0x80: "button", 0x81: "edit", 0x82: "static", 0x83: "listbox", 0x84: "scrollbar", 0x85: "combobox"}


def windres_dialog():
    os.makedirs(WORK, exist_ok=True)
    wrapper = os.path.join(WORK, "peer.rc")
    with open(wrapper, "w") as f:
        f.write(f'#include <winapifamily.h>\n#include <winres.h>\n#include <commctrl.h>\n#include "{SCRIPT}"\n')
    output = os.path.join(WORK, "peer.res")
    cpp_args = [f"-I{MINGW_INCLUDE}", "-D_WIN32", "-D_WIN64", "-D__x86_64__", "-w"]
    subprocess.run([WINDRES, "--preprocessor=cpp", *[f"--preprocessor-arg={a}" for a in cpp_args],
                    f"-I{os.path.dirname(SCRIPT)}", "-O", "res", wrapper, output], check=True)
    data = open(output, "rb").read()
    at = 0

    def name(p):
        if struct.unpack_from("<H", data, p)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, p + 2)[0], p + 4
        end = p
        while struct.unpack_from("<H", data, end)[0]:
            end += 2
        return data[p:end].decode("utf-16-le"), end + 2

    while at + 8 <= len(data):
        size, header = struct.unpack_from("<2I", data, at)
        kind, p = name(at + 8)
        ident, _ = name(p)
        if (kind, ident) == (RT_DIALOG, OPTIONS):
            return data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    raise SystemExit("windres wrote no dialog 201")


def our_dialog():
    text = open(GENERATED).read()
    data = bytes(int(x) for x in re.search(r"\{(.*)\}", text, re.S).group(1).split(","))
    assert data[:8] == b"KVRSRC01", "not a compiled resource table"
    at = 12
    while at < len(data):
        kind, ident, _, size = struct.unpack_from("<4I", data, at)
        if (kind, ident) == (RT_DIALOG, OPTIONS):
            return data[at + 16:at + 16 + size]
        at += 16 + ((size + 3) & ~3)
    raise SystemExit("our resource table holds no dialog 201")


def decode(d):
    """A DLGTEMPLATEEX: frame style, caption, rectangle, font and controls (class names in lower case)."""
    at = 0

    def get(fmt):
        nonlocal at
        values = struct.unpack_from(fmt, d, at)
        at += struct.calcsize(fmt)
        return values

    def text():
        nonlocal at
        end = at
        while struct.unpack_from("<H", d, end)[0]:
            end += 2
        value = d[at:end].decode("utf-16-le")
        at = end + 2
        return value

    def name_or_number():
        nonlocal at
        first = struct.unpack_from("<H", d, at)[0]
        if first == 0:
            at += 2
            return ""
        if first == 0xFFFF:
            at += 4
            number = struct.unpack_from("<H", d, at - 2)[0]
            return ATOMS.get(number, number)
        return text()

    version, signature, _, _, style, count, x, y, cx, cy = get("<2H3IH4h")
    assert (version, signature) == (1, 0xFFFF), "not an extended dialog template"
    name_or_number(), name_or_number()
    caption = text()
    font = get("<2H2B") + (text(),) if style & 0x40 else None
    items = []
    for _ in range(count):
        at = (at + 3) & ~3
        _, _, item_style, ix, iy, icx, icy, ident = get("<3I4hi")
        window_class = name_or_number()
        window_class = window_class.lower() if isinstance(window_class, str) else window_class
        item_text = name_or_number()
        extra, = get("<H")
        at += extra
        items.append((ident, window_class, item_text, item_style, ix, iy, icx, icy))
    return style, caption, (x, y, cx, cy), font, items


ours, theirs = decode(our_dialog()), decode(windres_dialog())
failures = []
if ours[:4] != theirs[:4]:
    failures.append(f"dialog: ours {ours[:4]}, windres {theirs[:4]}")
if len(ours[4]) != len(theirs[4]):
    failures.append(f"{len(ours[4])} controls, windres {len(theirs[4])}")
for a, b in zip(ours[4], theirs[4]):
    if a != b:
        failures.append(f"control: ours {a}, windres {b}")

# The dialog as the product describes it: id, kind, text, position, group start.
WS_GROUP, RADIO, TRACKBAR = 0x20000, ("button", 0x9), ("msctls_trackbar32", None)
NOTE = ("Note: Setting a higher resolution can lead to large meshes. The AutoCAD PolyFace Mesh entity cannot "
        "contain more than 32767 vertices or faces. Please select an option below in case the mesh exceeds this limit.")
expected = [
    (200, "button", "Solid", (7, 20, 31, 10), True), (201, "button", "Mesh", (44, 20, 33, 10), False),
    (202, "button", "Either mesh or solid, whichever is selected first", (83, 20, 161, 10), False),
    (203, "msctls_trackbar32", "Slider1", (7, 55, 237, 15), False),
    (205, "button", "Display an error message and cancel the command", (7, 114, 177, 10), True),
    (206, "button", "Explode the PolyFace Mesh into individual 3D Faces", (7, 125, 181, 10), False),
    (207, "button", "Export the PolyFace Mesh to a mesh file", (7, 136, 142, 10), False),
    (1, "button", "&OK", (73, 162, 50, 14), False), (2, "button", "&Cancel", (130, 162, 50, 14), False),
    (-1, "static", "Result of boolean operation", (7, 7, 88, 8), True),
    (-1, "static", "Resolution of mesh created from solid", (7, 42, 118, 8), True),
    (-1, "static", "Low", (7, 71, 14, 8), True), (-1, "static", "High", (228, 71, 16, 8), True),
    (-1, "static", "", (8, 152, 236, 1), False), (-1, "static", NOTE, (7, 86, 237, 26), True),
]
seen = [(i, c, t, tuple(r), bool(s & WS_GROUP)) for i, c, t, s, *r in ours[4]]
if seen != expected:
    failures.append("controls differ from the product's dialog:\n" +
                    "\n".join(f"  {a}\n  {b}" for a, b in zip(seen, expected) if a != b))
if ours[1] != "Kelvane for AutoCAD Options" or ours[2][2:] != (251, 183) or ours[3][-1] != "MS Sans Serif":
    failures.append(f"frame: {ours[:4]}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("dialog 201 matches windres and the product's dialog")
