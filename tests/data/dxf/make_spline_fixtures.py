#!/usr/bin/python3
"""Writes splines.dxf with ezdxf (Debian python3-ezdxf): SPLINE entities
given by control points and knots, as CAD programs write them: an open
uniform cubic, a clamped rational quadratic quarter of the unit circle, a
cubic through fit points (ezdxf computes and writes its control points) and
one of fit points alone (no control points: not drawn); and, from ezdxf's
own flattening of each drawn spline, spline_expected.txt: one line per
spline in file order with its box (x min, x max, y min, y max).

Run from this folder: /usr/bin/python3 make_spline_fixtures.py
"""
import math

import ezdxf
from ezdxf.math import BSpline

doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_open_spline([(0, 0), (1, 2), (3, 1), (4, 4), (6, 0)], degree=3)
arc = msp.add_spline(dxfattribs={"color": 1})
arc.apply_construction_tool(
    BSpline([(1, 0, 0), (1, 1, 0), (0, 1, 0)], order=3, knots=[0, 0, 0, 1, 1, 1], weights=[1, math.sqrt(0.5), 1]))
msp.add_spline_control_frame([(10, 0), (11, 2), (13, 1), (14, 4)], degree=3)
msp.add_spline([(20, 0), (21, 1), (22, 0)])  # fit points only
doc.saveas("splines.dxf")

with open("spline_expected.txt", "w") as f:
    f.write(f"# written by make_spline_fixtures.py with ezdxf {ezdxf.__version__}\n")
    for spline in msp.query("SPLINE"):
        if spline.dxf.n_control_points == 0:
            continue
        points = list(spline.construction_tool().flattening(0.0001))
        xs, ys = [p.x for p in points], [p.y for p in points]
        f.write(f"spline {min(xs)!r} {max(xs)!r} {min(ys)!r} {max(ys)!r}\n")
