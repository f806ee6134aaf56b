#!/usr/bin/python3
"""Writes curves.dxf with ezdxf (Debian python3-ezdxf): one curve of each kind
in its own colour inside -0.45 .. 0.45, and curves_expected.txt: points on
each curve as ezdxf flattens it, with the colour ezdxf gives its colour
index, and points that lie on no curve.

Also text_dimension.dxf: a red TEXT and a linear dimension on a blue layer,
whose block ezdxf renders (extension lines, arrow ticks, dimension line,
its measurement as MTEXT), and text_dimension_expected.txt: points on the
block's lines in the layer's colour ("lit"), the box the TEXT lies in with
its colour ("box x0 y0 x1 y1 r g b"), and points on nothing ("unlit").

Also colour7.dxf: a line, an arc, a circle, a polyline and an MTEXT in
colour 7 (one by its colour number, the rest by layer "0", whose colour ezdxf
writes as 7), and degenerate.dxf: a line, a circle of radius 0, a 3DFACE
whose corners are one point and a line from a point to itself.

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


def text_dimension():
    doc = ezdxf.new("R2000", setup=True)
    doc.layers.add("DIM", color=5)
    msp = doc.modelspace()
    msp.add_text("AB", dxfattribs={"height": 0.1, "color": 1}).set_pos((-0.35, 0.2))
    dim = msp.add_linear_dim(base=(0, -0.1), p1=(-0.3, -0.3), p2=(0.3, -0.3), dxfattribs={"layer": "DIM"},
                             override={"dimtxt": 0.05, "dimasz": 0.03, "dimexe": 0.03, "dimexo": 0.02,
                                       "dimgap": 0.01})
    dim.render()
    doc.saveas("text_dimension.dxf")

    doc = ezdxf.readfile("text_dimension.dxf")
    r, g, b = colors.aci2rgb(doc.layers.get("DIM").color)
    lines = [f"# written by make_curve_fixtures.py with ezdxf {ezdxf.__version__}",
             "# lit x y r g b: a point on a line of the dimension block; box x0 y0 x1 y1 r g b: the TEXT;"
             " unlit x y"]
    block = doc.blocks.get(doc.modelspace().query("DIMENSION")[0].dxf.geometry)
    for e in block.query("LINE"):
        for k in range(1, 4):
            p = e.dxf.start.lerp(e.dxf.end, k / 4)
            lines.append(f"lit {p.x:.6f} {p.y:.6f} {r} {g} {b}")
    text = doc.modelspace().query("TEXT")[0]
    x, y, h = text.dxf.insert.x, text.dxf.insert.y, text.dxf.height
    tr, tg, tb = colors.aci2rgb(text.dxf.color)
    lines.append(f"box {x - 0.01:.6f} {y - 0.01:.6f} {x + len(text.dxf.text) * h + 0.01:.6f} {y + h + 0.01:.6f}"
                 f" {tr} {tg} {tb}")
    for x, y in [(0.0, 0.35), (0.0, -0.4), (0.4, -0.2), (-0.4, -0.2)]:
        lines.append(f"unlit {x} {y}")
    with open("text_dimension_expected.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


def colour_seven():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((-0.4, 0.35), (0.4, 0.35), dxfattribs={"color": 7})
    msp.add_arc((-0.2, 0.0), 0.15, 0, 180)
    msp.add_circle((0.2, 0.05), 0.1)
    msp.add_lwpolyline([(-0.4, -0.4), (0.4, -0.4), (0.4, -0.2)])
    msp.add_mtext("MT", dxfattribs={"char_height": 0.1, "insert": (-0.3, -0.1)})
    doc.saveas("colour7.dxf")


def degenerate_entities():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((-0.4, 0.0), (0.4, 0.0), dxfattribs={"color": 1})
    msp.add_circle((0.0, 0.2), 0.0, dxfattribs={"color": 3})
    msp.add_3dface([(0.1, 0.1, 0.0)] * 4, dxfattribs={"color": 5})
    msp.add_line((0.3, 0.3), (0.3, 0.3), dxfattribs={"color": 6})
    doc.saveas("degenerate.dxf")


if __name__ == "__main__":
    main()
    text_dimension()
    colour_seven()
    degenerate_entities()
