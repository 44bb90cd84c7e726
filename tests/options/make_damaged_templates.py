#!/usr/bin/python3
"""Writes a resource table of damaged copies of dialog 201: the template cut
short at every few bytes (ids 1000 + length), the old template kind (id 900)
and a control count far beyond the data (id 901).

usage: make_damaged_templates.py COMPILED_RESOURCES.cpp OUTPUT.cpp
"""
import re
import struct
import sys

source, output = sys.argv[1], sys.argv[2]
data = bytes(int(x) for x in re.search(r"\{(.*)\}", open(source).read(), re.S).group(1).split(","))
at, dialog = 12, None
while at < len(data):
    kind, ident, _, size = struct.unpack_from("<4I", data, at)
    if (kind, ident) == (5, 201):
        dialog = data[at + 16:at + 16 + size]
    at += 16 + ((size + 3) & ~3)
assert dialog, "no dialog 201"

damaged = [(1000 + n, dialog[:n]) for n in range(0, len(dialog), 3)]
damaged.append((900, struct.pack("<H", 0) + dialog[2:]))
damaged.append((901, dialog[:16] + struct.pack("<H", 0xFFFF) + dialog[18:]))
table = bytearray(b"KVRSRC01") + struct.pack("<I", len(damaged))
for ident, body in damaged:
    table += struct.pack("<4I", 5, ident, 0x409, len(body)) + body + b"\0" * (-len(body) % 4)
with open(output, "w") as f:
    f.write('__attribute__((section(".kvrsrc"), used)) static const unsigned char DamagedResources[] = {'
            + ",".join(str(b) for b in table) + "};\n")
print(len(damaged))
