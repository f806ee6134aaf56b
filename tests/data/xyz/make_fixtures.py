#!/usr/bin/python3
"""Writes the xyz fixtures with numpy (Debian python3-numpy).

header_bom.xyz: UTF-8 byte-order mark, a "X Y Z" column header, then five
points separated by blanks. named_tabs.xyz: the same points, each behind a
point name, separated by TABs, with a '#' comment line first.
"""
import numpy as np

points = np.array([
    [0.0, 0.0, 0.0],
    [1.25, -2.5, 3.0],
    [-4.0, 5.5, -6.75],
    [10.0, 0.125, 1e-3],
    [2.0, 2.0, 2.0],
])
np.savetxt("header_bom.xyz", points, fmt="%.6f", header="X Y Z", comments="", encoding="utf-8-sig")
named = np.array([(f"P{i + 1}", *p) for i, p in enumerate(points)], dtype=object)
np.savetxt("named_tabs.xyz", named, fmt=["%s", "%.6f", "%.6f", "%.6f"], delimiter="\t",
           header="name x y z", comments="# ")
