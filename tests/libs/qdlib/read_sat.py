#!/usr/bin/python3
"""Prints what ezdxf's ACIS module reads from a SAT file: one line per body,
"faces closed volume" from mesh_from_body."""
import sys

from ezdxf.acis import api as acis

with open(sys.argv[1], encoding="utf-8") as f:
    bodies = acis.load(f.read())
for body in bodies:
    faces = sum(len(list(shell.faces())) for lump in body.lumps() for shell in lump.shells())
    closed, volume = 1, 0.0
    for mesh in acis.mesh_from_body(body):
        diagnose = mesh.diagnose()
        closed = closed if diagnose.is_closed_surface else 0
        volume += diagnose.volume()
    print(f"{faces} {closed} {volume!r}")
