#!/usr/bin/python3
"""Writes curves.dxf with ezdxf (Debian python3-ezdxf): one curve of each kind
in its own colour inside -0.45 .. 0.45, and curves_expected.txt: points on
each curve as ezdxf flattens it, with the colour ezdxf gives its colour
index, and points that lie on no curve.

Run from this folder: /usr/bin/python3 make_curve_fixtures.py
"""
import ezdxf
from ezdxf import colors, path


def main():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((-0.4, 0.35), (0.4, 0.35), dxfattribs={"color": 1})
    msp.add_arc((-0.2, 0.0), 0.15, 0, 180, dxfattribs={"color": 3})
    # A semicircle by bulge 1, then a straight leg.
    msp.add_lwpolyline([(0.05, -0.05, 1.0), (0.35, -0.05, 0.0), (0.35, -0.2, 0.0)], format="xyb",
                       dxfattribs={"color": 5})
    msp.add_ellipse((-0.2, -0.3), major_axis=(0.15, 0), ratio=0.5, dxfattribs={"color": 6})
    doc.saveas("curves.dxf")

    lines = [f"# written by make_curve_fixtures.py with ezdxf {ezdxf.__version__}",
             "# lit x y r g b: a point on a curve and the curve's colour; unlit x y"]
    for e in msp:
        r, g, b = colors.aci2rgb(e.dxf.color)
        points = list(path.make_path(e).flattening(0.0005))
        lengths = [0.0]
        for a, c in zip(points, points[1:]):
            lengths.append(lengths[-1] + a.distance(c))
        # Points at equal steps along the curve, away from its ends.
        for k in range(1, 8):
            at = lengths[-1] * k / 8
            i = max(j for j in range(len(points) - 1) if lengths[j] <= at)
            f = (at - lengths[i]) / (lengths[i + 1] - lengths[i])
            p = points[i].lerp(points[i + 1], f)
            lines.append(f"lit {p.x:.6f} {p.y:.6f} {r} {g} {b}")
    for x, y in [(0.0, 0.0), (-0.2, 0.06), (0.2, -0.12), (-0.2, -0.3), (0.0, 0.42), (-0.42, -0.1)]:
        lines.append(f"unlit {x} {y}")
    with open("curves_expected.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
