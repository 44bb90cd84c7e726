"""Checks, with ezdxf, the faces the plug-in read from the mesh-like entities
of a drawing made by another program.

usage: expected_faces.py DRAWING READ

READ holds, for each 3D face, polyface mesh and polygon mesh of model space
in drawing order, a line "e KIND FACECOUNT" and then one line per face with
the corner locations "x y z x y z x y z [x y z]". ezdxf gives the expected
faces: a 3D face is a triangle when its corners 2 and 3 coincide; the faces
of a polyface follow its face records (signs dropped) and those of a polygon
mesh its grid cells, row by row, seams after the inner cells, the corner
cell last, each face with coincident neighbouring corners merged and dropped
when fewer than three remain.
"""
import sys

import ezdxf

TOLERANCE = 1e-4


def merged(corners):
    kept = []
    for c in corners:
        if not kept or c != kept[-1]:
            kept.append(c)
    while len(kept) > 1 and kept[-1] == kept[0]:
        kept.pop()
    return kept if len(kept) >= 3 and len(set(kept)) == len(kept) else None


def polyface_faces(e):
    locations = [tuple(v.dxf.location) for v in e.vertices if not v.is_face_record]
    faces = []
    for record in (v for v in e.vertices if v.is_face_record):
        numbers = [record.get_dxf_attrib(k, 0) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        count = 3 if numbers[3] == 0 else 4
        if any(abs(n) < 1 or abs(n) > len(locations) for n in numbers[:count]):
            continue
        faces.append([locations[abs(n) - 1] for n in numbers[:count]])
    return faces


def grid_faces(e):
    m, n = e.dxf.m_count, e.dxf.n_count
    p = [tuple(v.dxf.location) for v in e.vertices]
    cells = []
    for r in range(m - 1 if not e.is_m_closed else m):
        for c in range(n - 1 if not e.is_n_closed else n):
            cells.append((r, c))
    # Row by row; in the last row only the M seam cells, the corner cell last.
    def key(cell):
        r, c = cell
        corner = r == m - 1 and c == n - 1
        return (corner, r, c)
    faces = []
    for r, c in sorted(cells, key=key):
        r1, c1 = (r + 1) % m, (c + 1) % n
        faces.append([p[r * n + c], p[r * n + c1], p[r1 * n + c1], p[r1 * n + c]])
    return faces


def expected(doc):
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "3DFACE":
            corners = [tuple(e.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
            same = all(abs(a - b) <= 1e-10 for a, b in zip(corners[2], corners[3]))
            yield "AcDbFace", [corners[:3] if same else corners]
        elif kind == "POLYLINE" and e.is_poly_face_mesh:
            yield "AcDbPolyFaceMesh", [f for f in map(merged, polyface_faces(e)) if f]
        elif kind == "POLYLINE" and e.is_polygon_mesh:
            yield "AcDbPolygonMesh", [f for f in map(merged, grid_faces(e)) if f]


def read(path):
    entities = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[0] == "e":
                entities.append((words[1], []))
            else:
                values = [float(w) for w in words[1:]]
                entities[-1][1].append([tuple(values[i:i + 3]) for i in range(0, len(values), 3)])
    return entities


def close(face, other):
    return len(face) == len(other) and all(
        abs(a - b) <= TOLERANCE * max(1.0, abs(b)) for p, q in zip(face, other) for a, b in zip(p, q))


def main():
    want = list(expected(ezdxf.readfile(sys.argv[1])))
    got = read(sys.argv[2])
    if [k for k, _ in want] != [k for k, _ in got]:
        print(f"entities {[k for k, _ in got]}\nexpected {[k for k, _ in want]}")
        return 1
    for index, ((kind, faces), (_, read_faces)) in enumerate(zip(want, got)):
        if len(faces) != len(read_faces):
            print(f"entity {index} ({kind}): {len(read_faces)} faces, expected {len(faces)}")
            return 1
        for j, (face, read_face) in enumerate(zip(faces, read_faces)):
            if not close(read_face, face):
                print(f"entity {index} ({kind}) face {j}: {read_face}\nexpected {face}")
                return 1
    print(f"{sys.argv[1]}: {len(want)} entities, {sum(len(f) for _, f in want)} faces agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
