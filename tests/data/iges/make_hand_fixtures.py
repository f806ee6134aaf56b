#!/usr/bin/python3
"""Writes the small hand-made IGES fixtures (fixed 80-column ASCII form)."""
import math
import os


def fmt(v):
    if isinstance(v, str):
        return v
    if isinstance(v, int):
        return str(v)
    return repr(float(v)).replace("e", "D")


def write(path, entities, column65=False):
    """entities: dicts with type, params, and optional form, level, transform
    (index of a 124 entity in the list, 0-based). With column65 every
    parameter line but a block's last ends its data with the comma in
    column 65, the directory pointer in columns 66 to 72."""
    start = ["Hand-made fixture".ljust(72) + "S0000001"]
    glob_text = "1H,,1H;,7Hfixture,%dH%s,4Hhand,4Hhand,32,38,6,308,15,7Hfixture,1.,2,2HMM,1,0.01," \
                "15H20260101.000000,1E-07,10.,4Hhand,4Hhand,11,0,15H20260101.000000;" % (
                    len(os.path.basename(path)), os.path.basename(path))
    glines = [glob_text[i:i + 72] for i in range(0, len(glob_text), 72)]
    directory, parameter = [], []
    for n, e in enumerate(entities):
        de = 2 * n + 1
        tokens = [str(e["type"])] + [fmt(p) for p in e["params"]]
        text = ",".join(tokens) + ";"
        lines, line = [], ""
        for i, t in enumerate(tokens):
            piece = t + ("," if i + 1 < len(tokens) else ";")
            if len(line) + len(piece) > 64:
                lines.append(line)
                line = ""
            line += piece
        lines.append(line)
        first = len(parameter) + 1
        for k, l in enumerate(lines):
            if column65 and k + 1 < len(lines):
                # The line's last value widened (zeros after a decimal point,
                # or before an integer's digits) to end in column 64.
                head, _, last = l[:-1].rpartition(",")
                head = head + "," if head else ""
                width = 64 - len(head)
                if "." in last:
                    last = last.ljust(width, "0") if "D" not in last else last
                else:
                    sign = last[:1] if last[:1] in "+-" else ""
                    last = sign + last[len(sign):].rjust(width - len(sign), "0")
                parameter.append((head + last).ljust(64) + "," + ("%7d" % de) + "P" + ("%7d" % (len(parameter) + 1)))
            else:
                parameter.append(l.ljust(64) + ("%8d" % de) + "P" + ("%7d" % (len(parameter) + 1)))
        transform = e.get("transform")
        tp = 2 * transform + 1 if transform is not None else e.get("transform_pointer", 0)
        d1 = [e["type"], first, 0, 0, e.get("level", 0), 0, tp, 0, e.get("status", "00000000")]
        d2 = [e["type"], 0, 0, len(lines), e.get("form", 0), "", "", "", 0]
        directory.append("".join("%8s" % f for f in d1) + "D" + "%7d" % (len(directory) + 1))
        directory.append("".join("%8s" % f for f in d2) + "D" + "%7d" % (len(directory) + 1))
    out = start + [l.ljust(72) + "G%7d" % (i + 1) for i, l in enumerate(glines)] + directory + parameter
    out.append("S%7dG%7dD%7dP%7d" % (len(start), len(glines), len(directory), len(parameter)) + " " * 40 + "T0000001")
    with open(path, "w", newline="") as f:
        f.write("\n".join(out) + "\n")


def line(a, b, **kw):
    return dict(type=110, params=list(a) + list(b), **kw)


def patch(z):
    """A 10 x 10 bilinear B-spline patch at height z, parameters 0..1."""
    pts = [(0, 0), (10, 0), (0, 10), (10, 10)]
    return dict(type=128, params=[1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1]
                + [c for p in pts for c in (float(p[0]), float(p[1]), float(z))] + [0, 1, 0, 1])


def flat_bicubic(side, z):
    """A flat bicubic B-spline patch side x side at height z, parameters 0..1."""
    pts = [(side * i / 3.0, side * j / 3.0, z) for j in range(4) for i in range(4)]
    return dict(type=128, params=[3, 3, 3, 3, 0, 0, 1, 0, 0] + [0, 0, 0, 0, 1, 1, 1, 1] * 2 + [1] * 16
                + [c for p in pts for c in p] + [0, 1, 0, 1])


def square_boundary(index_of, z, lo, hi, reverse_third=False):
    """Four model lines and four parameter lines of the square [lo, hi]^2."""
    corners = [(lo, lo), (hi, lo), (hi, hi), (lo, hi)]
    ents, members = [], []
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        sense = 1
        if reverse_third and k == 2:
            a, b, sense = b, a, 2
        model = line((10 * a[0], 10 * a[1], z), (10 * b[0], 10 * b[1], z))
        param = line((a[0], a[1], 0.0), (b[0], b[1], 0.0))
        members.append((index_of(len(ents)), sense, index_of(len(ents) + 1)))
        ents += [model, param]
    return ents, members


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.chdir(here)

    # 104: a quarter of the ellipse x^2/16 + y^2/4 = 1 at z = 1, and a
    # hyperbola (form 2) that is not read.
    write("conic_104.igs", [
        dict(type=104, form=1, params=[1.0, 0.0, 4.0, 0.0, 0.0, -16.0, 1.0, 4.0, 0.0, 0.0, 2.0]),
        dict(type=104, form=2, params=[1.0, 0.0, -1.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 2.0, math.sqrt(3.0)]),
    ])

    # Only the hyperbola: nothing of the file is drawn.
    write("hyperbola_104.igs", [
        dict(type=104, form=2, params=[1.0, 0.0, -1.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 2.0, math.sqrt(3.0)]),
    ])

    # 106: three points at z = 5 (form 1), two points in space (form 2), and
    # a polyline form (11) that is not read.
    write("copious_106.igs", [
        dict(type=106, form=1, params=[1, 3, 5.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0]),
        dict(type=106, form=2, params=[2, 2, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0]),
        dict(type=106, form=11, params=[1, 2, 0.0, 0.0, 0.0, 1.0, 1.0]),
    ])

    # 108: the square 0..4 in the plane z = 2 bounded by a closed copious
    # boundary of five points, and a plane bounded by a line (dropped).
    write("plane_108.igs", [
        dict(type=108, form=1, params=[0.0, 0.0, 1.0, 2.0, 3, 0.0, 0.0, 0.0, 0.0]),
        dict(type=106, form=2, params=[2, 5, 0.0, 0.0, 2.0, 4.0, 0.0, 2.0, 4.0, 4.0, 2.0, 0.0, 4.0, 2.0,
                                       0.0, 0.0, 2.0]),
        dict(type=108, form=1, params=[0.0, 0.0, 1.0, 0.0, 7, 0.0, 0.0, 0.0, 0.0]),
        line((0.0, 0.0, 0.0), (1.0, 1.0, 0.0)),
    ])

    # 116: points on levels 7, 3 and 7 again.
    write("point_116.igs", [
        dict(type=116, level=7, params=[1.0, 2.0, 3.0, 0]),
        dict(type=116, level=3, params=[4.0, 5.0, 6.0, 0]),
        dict(type=116, level=7, params=[7.0, 8.0, 9.0, 0]),
    ])

    # 118: two 10 x 5 ruled strips; the second has its second rail written
    # backwards with DIRFLG 1.
    write("ruled_118.igs", [
        dict(type=118, params=[3, 5, 0, 0]),
        line((0.0, 0.0, 0.0), (10.0, 0.0, 0.0)),
        line((0.0, 0.0, 5.0), (10.0, 0.0, 5.0)),
        dict(type=118, params=[9, 11, 1, 0]),
        line((0.0, 2.0, 0.0), (10.0, 2.0, 0.0)),
        line((10.0, 2.0, 5.0), (0.0, 2.0, 5.0)),
    ])

    # 122: a circle of radius 2 swept up by 3 (a cylinder wall).
    write("tabulated_122.igs", [
        dict(type=122, params=[3, 2.0, 0.0, 3.0]),
        dict(type=100, params=[0.0, 0.0, 0.0, 2.0, 0.0, 2.0, 0.0]),
    ])

    # 141/143: four 10 x 10 patches at z = 0, 1, 2, 3, each bounded by a 143:
    # the first by a square [1, 9]^2 (PREF 3); the second by a boundary with
    # PREF 1 (refused: untrimmed); the third by one with K = 0 (refused); the
    # fourth by the square with its third side written backwards (SENSE 2).
    ents = []

    def de(i):
        return 2 * i + 1

    for z in range(4):
        base = len(ents)
        surface = base
        bounded = base + 1
        boundary = base + 2
        curves_at = base + 3
        ents.append(patch(float(z)))
        ents.append(dict(type=143, params=[1, de(surface), 1, de(boundary)]))
        curves, members = square_boundary(lambda k: de(curves_at + k), float(z), 0.1, 0.9,
                                          reverse_third=(z == 3))
        pref = 1 if z == 1 else 3
        params = [1, pref, de(surface), len(members)]
        for model, sense, param in members:
            params += [model, sense, 0, ] if z == 2 else [model, sense, 1, param]
        ents.append(dict(type=141, params=params))
        ents += curves
    write("bounded_141_143.igs", ents)

    # A good 10 x 10 patch, a ruled surface between two copies of one line
    # (no area) and a patch whose four control points are one point.
    collapsed = patch(0.0)
    collapsed["params"][21:33] = [4.0, 4.0, 4.0] * 4
    write("degenerate_surfaces.igs", [
        patch(1.0),
        dict(type=118, params=[5, 7, 0, 0]),
        line((0.0, 0.0, 0.0), (10.0, 0.0, 0.0)),
        line((0.0, 0.0, 0.0), (10.0, 0.0, 0.0)),
        collapsed,
    ])

    # Only surfaces that can't be drawn: the ruled surface without area and
    # the patch collapsed to a point.
    write("undrawable_surfaces.igs", [
        dict(type=118, params=[3, 5, 0, 0]),
        line((0.0, 0.0, 0.0), (10.0, 0.0, 0.0)),
        line((0.0, 0.0, 0.0), (10.0, 0.0, 0.0)),
        collapsed,
    ])

    # A subfigure of two crossing lines (308) placed by two instances (408):
    # at (4, 9), and at scale 2 turned a quarter about z and moved to
    # (10, 0, 0) by its matrix; then a 2-D path (106 form 11) and two
    # parametric splines (112), kinds that are not read.
    write("subfigure_408.igs", [
        line((-0.5, -0.3, 0.0), (0.5, 0.3, 0.0), status="00010000"),
        line((-0.5, 0.3, 0.0), (0.5, -0.3, 0.0), status="00010000"),
        dict(type=308, params=[0, "4HPART", 2, 1, 3], status="00000200"),
        dict(type=408, params=[5, 4.0, 9.0, 0.0, 1.0]),
        dict(type=408, params=[5, 0.0, 0.0, 0.0, 2.0], transform=5),
        dict(type=124, params=[0.0, -1.0, 0.0, 10.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0], status="00000100"),
        dict(type=106, form=11, params=[1, 2, 0.0, 0.0, 0.0, 1.0, 1.0]),
        dict(type=112, params=[3, 1, 2, 1, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                               0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]),
        dict(type=112, params=[3, 1, 2, 1, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                               0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]),
    ])

    # A subfigure (308) of a trimmed surface (144 on a 95 x 46 bilinear
    # patch, trimmed to the middle 80 % of its parameter square by a curve on
    # the surface whose parameter-space and model-space boundaries are
    # composites of four lines) and a point, placed once by an instance
    # (408) whose matrix turns it a quarter about z.
    lo, hi = 0.1, 0.9
    corners = [(lo, lo), (hi, lo), (hi, hi), (lo, hi)]
    to_model = lambda u, v: (-47.5 + 95.0 * u, -23.0 + 46.0 * v, 0.0)
    param_lines = [line((a[0], a[1], 0.0), (b[0], b[1], 0.0), status="00010500")
                   for a, b in zip(corners, corners[1:] + corners[:1])]
    model_lines = [line(to_model(*a), to_model(*b), status="00010000")
                   for a, b in zip(corners, corners[1:] + corners[:1])]
    sheet = dict(type=128, params=[1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1]
                 + [c for u, v in [(0, 0), (1, 0), (0, 1), (1, 1)] for c in to_model(u, v)] + [0, 1, 0, 1],
                 status="00010000")
    write("subfigure_trimmed_408.igs", [
        sheet,                                                        # 1
        dict(type=144, params=[1, 1, 0, 5], status="00010000"),       # 3
        dict(type=142, params=[1, 1, 7, 9, 2], status="00010000"),    # 5
        dict(type=102, params=[4, 11, 13, 15, 17], status="00010500"),  # 7
        dict(type=102, params=[4, 19, 21, 23, 25], status="00010000"),  # 9
    ] + param_lines + model_lines + [                                 # 11..25
        dict(type=116, params=[47.5, 0.0, 0.0, 0], status="00010000"),  # 27
        dict(type=308, params=[0, "4HPART", 2, 3, 27], status="00000200"),  # 29
        dict(type=408, params=[29, 0.0, 0.0, 0.0, 1.0], transform=16),   # 31
        dict(type=124, params=[0.0, -1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0],
             status="00000100"),                                       # 33
    ])

    # The layout of a writer that ends each parameter line's data with a
    # comma in column 65: a bicubic patch 30 on a side at z = 2, a cubic
    # B-spline curve from (0, 0, 0) to (30, 10, 5) and a line; the same
    # entities in the standard layout in column65_standard.igs.
    curve = dict(type=126, params=[3, 3, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                   0.0, 0.0, 0.0, 10.0, 5.0, 1.0, 20.0, 5.0, 4.0, 30.0, 10.0, 5.0,
                                   0, 1, 0.0, 0.0, 1.0])
    shapes = [flat_bicubic(30.0, 2.0), curve, line((0.0, 30.0, 0.0), (30.0, 30.0, -4.0))]
    write("column65.igs", shapes, column65=True)
    write("column65_standard.igs", shapes)

    # Twenty flat bicubic patches 1e9 on a side, each 1e6 above the last:
    # sampled at the longest chord (1000) each would take the most samples
    # a surface grid may hold.
    write("huge_surfaces.igs", [flat_bicubic(1e9, k * 1e6) for k in range(20)])


if __name__ == "__main__":
    main()
