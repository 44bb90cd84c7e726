"""Checks with ezdxf that a drawing holds one polyface mesh with the given
vertices and faces, and that it passes ezdxf's audit.

usage: check_polyface.py DRAWING EXPECTED

EXPECTED lists "v x y z" lines, then "f i j k [l]" lines of 0-based indices.
"""
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.has_errors:
        auditor.print_error_report()
        return 1
    vertices, faces = [], []
    with open(sys.argv[2]) as expected:
        for line in expected:
            kind, *values = line.split()
            if kind == "v":
                vertices.append(tuple(float(v) for v in values))
            else:
                faces.append(tuple(int(i) for i in values))

    meshes = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE" and e.is_poly_face_mesh]
    if len(meshes) != 1:
        print(f"expected one polyface mesh, found {len(meshes)}")
        return 1
    mesh = meshes[0]
    read_vertices = [tuple(v.dxf.location) for v in mesh.vertices if not v.is_face_record]
    read_faces = []
    for record in (v for v in mesh.vertices if v.is_face_record):
        numbers = [record.get_dxf_attrib(k, 0) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        read_faces.append(tuple(abs(n) - 1 for n in numbers if n != 0))
    if (mesh.dxf.m_count, mesh.dxf.n_count) != (len(vertices), len(faces)):
        print(f"header counts {mesh.dxf.m_count}, {mesh.dxf.n_count}; expected {len(vertices)}, {len(faces)}")
        return 1
    if len(read_vertices) != len(vertices) or any(
            abs(a - b) > 1e-6 for p, q in zip(read_vertices, vertices) for a, b in zip(p, q)):
        print(f"vertices {read_vertices}\nexpected {vertices}")
        return 1
    if read_faces != faces:
        print(f"faces {read_faces}\nexpected {faces}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
