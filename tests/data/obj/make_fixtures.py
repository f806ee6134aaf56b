#!/usr/bin/python3
"""Writes the OBJ fixture with meshio (Debian python3-meshio).

mixed.obj: a 3 x 2 grid of points in the plane z = x + y with two quads
(left half) and two triangles (right square), with texture coordinates.
"""
import meshio
import numpy as np

points = np.array([[x, y, 0.5 * (x + y)] for y in (0.0, 1.0, 2.0) for x in (0.0, 1.0, 2.0)])
cells = [
    ("quad", np.array([[0, 1, 4, 3], [3, 4, 7, 6]])),
    ("triangle", np.array([[1, 2, 5], [1, 5, 4]])),
]
uv = points[:, :2] / 2.0
meshio.write_points_cells("mixed.obj", points, cells, point_data={"obj:vt": uv})
