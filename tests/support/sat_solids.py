"""Curved solids as ACIS 7.0 SAT text, as AutoCAD stores them in R2000 to
R2010 drawings: a cylinder (two planar caps and a cone-surface side bounded
by two circles) and a sphere (one face with no edge). ezdxf writes the text
into a 3DSOLID as it stands (`solid.sat = lines`); it cannot make curved
solids itself.
"""
import math

HEADER = ["700 0 1 0 ",
          "@14 Kelvane tests @12 ACIS 32.0 NT @24 Tue Dec 15 00:00:00 2026 ",
          "1 9.9999999999999995e-007 1e-010 "]
TURN = repr(2 * math.pi)


def _unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def _cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def _perpendicular(axis):
    other = [1.0, 0.0, 0.0] if abs(axis[0]) < 0.9 else [0.0, 1.0, 0.0]
    return _unit(_cross(axis, other))


def _numbers(*vectors):
    return " ".join(repr(float(c)) for v in vectors for c in v)


HEAD = "{none} -1 {none}"  # no attribute, no history


def _text(first_face, records):
    """A body of one lump and one shell whose faces begin with first_face;
    records: (name, fields) with fields holding "{name}" for pointers."""
    records = [("body", f"body {HEAD} {{lump}} {{none}} {{none}}"),
               ("lump", f"lump {HEAD} {{none}} {{shell}} {{body}}"),
               ("shell", f"shell {HEAD} {{none}} {{none}} {{{first_face}}} {{none}} {{lump}}")] + records
    index = {name: i for i, (name, _) in enumerate(records)}
    lines = list(HEADER)
    for _, fields in records:
        lines.append(fields.format(**{k: f"${v}" for k, v in index.items()}, none="$-1") + " #")
    lines.append("End-of-ACIS-data ")
    return lines


def cylinder(base, axis, radius, height):
    """SAT lines of a closed cylinder standing on `base` along `axis`."""
    a = _unit(axis)
    top = [base[k] + height * a[k] for k in range(3)]
    down = [-c for c in a]
    m = _perpendicular(a)
    major = [radius * c for c in m]
    rim_top = [top[k] + major[k] for k in range(3)]
    rim_base = [base[k] + major[k] for k in range(3)]
    return _text("side", [
        ("side", f"face {HEAD} {{top}} {{side_top}} {{shell}} {{none}} {{cone}} forward single"),
        ("top", f"face {HEAD} {{bottom}} {{top_loop}} {{shell}} {{none}} {{top_plane}} forward single"),
        ("bottom", f"face {HEAD} {{none}} {{bottom_loop}} {{shell}} {{none}} {{base_plane}} forward single"),
        ("side_top", f"loop {HEAD} {{side_base}} {{c_side_top}} {{side}}"),
        ("side_base", f"loop {HEAD} {{none}} {{c_side_base}} {{side}}"),
        ("top_loop", f"loop {HEAD} {{none}} {{c_top}} {{top}}"),
        ("bottom_loop", f"loop {HEAD} {{none}} {{c_base}} {{bottom}}"),
        ("cone", f"cone-surface {HEAD} {_numbers(base, a, major)} 1 I I 0 1 {radius!r} forward I I I I"),
        ("top_plane", f"plane-surface {HEAD} {_numbers(top, a, m)} forward_v I I I I"),
        ("base_plane", f"plane-surface {HEAD} {_numbers(base, down, m)} forward_v I I I I"),
        # The side runs round the top circle against it and round the base
        # circle with it, so that the side is on the left of both.
        ("c_side_top", f"coedge {HEAD} {{c_side_top}} {{c_side_top}} {{c_top}} {{e_top}} reversed {{side_top}} {{none}}"),
        ("c_side_base", f"coedge {HEAD} {{c_side_base}} {{c_side_base}} {{c_base}} {{e_base}} forward {{side_base}} {{none}}"),
        ("c_top", f"coedge {HEAD} {{c_top}} {{c_top}} {{c_side_top}} {{e_top}} forward {{top_loop}} {{none}}"),
        ("c_base", f"coedge {HEAD} {{c_base}} {{c_base}} {{c_side_base}} {{e_base}} reversed {{bottom_loop}} {{none}}"),
        ("e_top", f"edge {HEAD} {{v_top}} 0 {{v_top}} {TURN} {{c_top}} {{k_top}} forward @7 unknown"),
        ("e_base", f"edge {HEAD} {{v_base}} 0 {{v_base}} {TURN} {{c_base}} {{k_base}} forward @7 unknown"),
        ("v_top", f"vertex {HEAD} {{e_top}} {{p_top}}"),
        ("v_base", f"vertex {HEAD} {{e_base}} {{p_base}}"),
        ("k_top", f"ellipse-curve {HEAD} {_numbers(top, a, major)} 1 I I"),
        ("k_base", f"ellipse-curve {HEAD} {_numbers(base, a, major)} 1 I I"),
        ("p_top", f"point {HEAD} {_numbers(rim_top)}"),
        ("p_base", f"point {HEAD} {_numbers(rim_base)}"),
    ])


def sphere(centre, radius):
    """SAT lines of a whole sphere: one face, no edge."""
    return _text("face", [
        ("face", f"face {HEAD} {{none}} {{none}} {{shell}} {{none}} {{surface}} forward single"),
        ("surface", f"sphere-surface {HEAD} {_numbers(centre)} {radius!r} 1 0 0 0 0 1 forward_v I I I I"),
    ])


def cylinder_volume(radius, height):
    return math.pi * radius * radius * height


def sphere_volume(radius):
    return 4 / 3 * math.pi * radius ** 3


def polygon_shortfall(n):
    """How much less area an inscribed n-gon has than its circle, relative:
    the chord error of a curved solid divided n times per turn."""
    return 1 - n * math.sin(2 * math.pi / n) / (2 * math.pi)


def segments_per_turn(facetres):
    """The host's division of a full turn at a FACETRES (see the README)."""
    facetres = min(max(facetres, 0.01), 10.0)
    return max(8, math.ceil(100 * facetres - 1e-9))
